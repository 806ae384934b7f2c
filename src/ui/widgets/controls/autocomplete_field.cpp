#include "ui/widgets/controls/autocomplete_field.h"

#include "ui/widgets/overlays/guarded.h"

#include "core/app.h"
#include "core/text/texts.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "wheel/themes.h"

#include <QGuiApplication>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace orvelle {

namespace {

// The highlighted row's background: the primary colour, faint.
QColor focusColor(const ThemeData& theme)
{
    QColor color = theme.colorScheme.primary;
    color.setAlpha(theme.brightness() == Brightness::dark ? 70 : 40);
    return color;
}

} // namespace

QString optionName(const Json& option)
{
    const auto it = option.find("name");
    return it != option.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

AutocompleteField::AutocompleteField(SuggestionsFn suggestions, QWidget* parent)
    : QWidget(parent), m_suggestions(std::move(suggestions))
{
    m_field = new TextFormFieldSelectAll(QString(), this);
    m_field->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_field);

    // The clear button shows only over text: it is made when the field is first focused or
    // filled, since its icon's first load (the icon theme, the image plugins) is a costly part
    // of the window's first frame.
    m_field->setObjectName(QStringLiteral("autocompleteRound"));
    m_field->setStyleSheet(QStringLiteral("#autocompleteRound { border: 1px solid black; border-radius: 20px; padding: 4px 12px; }"));

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typed = !text.isEmpty();
        emit changed(text);
    });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            addClearButton();
    });
    connect(m_field, &QLineEdit::textChanged, this, &AutocompleteField::ask);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (optionsVisible() && !m_options.isEmpty())
            return;
        if (m_onEnter && m_onEnter())
            return;
        m_field->clearFocus(); // Enter with no list ends the edit
    });
    connect(m_field, &TextFormFieldSelectAll::focusChanged, this, [this](bool focused) {
        if (!focused) {
            m_typed = false;
            // A click took the focus: the list goes once its button is up.
            if (optionsVisible() && QGuiApplication::mouseButtons() != Qt::NoButton)
                m_closeOnRelease = true;
            else
                hidePanel();
        }
        emit focusChanged(focused);
    });
}

AutocompleteField::~AutocompleteField()
{
    watchClicks(false);
}

void AutocompleteField::addClearButton()
{
    if (m_defaultLook && !m_field->isClearButtonEnabled())
        m_field->setClearButtonEnabled(true);
}

void AutocompleteField::setDecoration(const QString& label, QWidget* trailing)
{
    m_defaultLook = false;
    m_field->setClearButtonEnabled(false);
    // A style sheet set again, even an empty one, restyles the field and all within it.
    if (!m_field->styleSheet().isEmpty())
        m_field->setStyleSheet(QString());
    m_field->setObjectName(QString());
    if (!m_label) {
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("fieldLabel"));
        m_label->setTextFormat(Qt::PlainText);
        QFont font = m_label->font();
        // A font sized by a style sheet has pixels and no point size (-1).
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 0.85);
        else if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.85)));
        m_label->setFont(font);
        m_label->setForegroundRole(QPalette::PlaceholderText);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_label);
    }
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    if (trailing) {
        m_trailing = trailing;
        auto* inside = new QHBoxLayout(m_field);
        inside->setContentsMargins(0, 0, 4, 0);
        inside->setSpacing(0);
        inside->addStretch();
        inside->addWidget(trailing);
        m_field->setTextMargins(0, 0, trailing->sizeHint().width() + 4, 0);
        m_field->setMinimumHeight(std::max(m_field->sizeHint().height(), trailing->sizeHint().height() + 4));
    }
}

void AutocompleteField::setHint(const QString& hint) { m_field->setPlaceholderText(hint); }

void AutocompleteField::setPrefixIcon(const QIcon& icon)
{
    m_field->addAction(icon, QLineEdit::LeadingPosition);
}

void AutocompleteField::setDisplayString(std::function<QString(const Json&)> displayString)
{
    m_displayString = std::move(displayString);
}

void AutocompleteField::setItemBuilder(std::function<QWidget*(const Json&)> itemBuilder)
{
    m_itemBuilder = std::move(itemBuilder);
}

void AutocompleteField::setItemPainter(QAbstractItemDelegate* delegate,
                                       std::function<void(QListWidgetItem*, const Json&)> fill)
{
    m_itemDelegate = delegate;
    if (delegate)
        delegate->setParent(this);
    m_fillItem = std::move(fill);
    if (m_list && delegate)
        m_list->setItemDelegate(delegate);
}

void AutocompleteField::setSelectable(std::function<bool(const Json&)> selectable)
{
    m_selectable = std::move(selectable);
}

QString AutocompleteField::text() const { return m_field->text(); }

void AutocompleteField::setText(const QString& text)
{
    m_typed = false;
    m_field->setText(text);
}

bool AutocompleteField::optionsVisible() const { return m_panel && m_panel->isVisible(); }

void AutocompleteField::ask(const QString& text)
{
    if (!m_typed || text.isEmpty()) {
        m_options.clear();
        hidePanel();
        return;
    }
    QPointer<AutocompleteField> self(this);
    // Asked from the text's change: a failed search is told and leaves the options as they were.
    guarded(this, [&] {
        m_suggestions(text, [self, text](const Options& options) {
            // An answer for a text the field no longer holds is stale: the user typed on.
            if (self && self->m_field->text() == text)
                self->show(options);
        });
    });
}

void AutocompleteField::requery()
{
    ask(m_field->text());
}

void AutocompleteField::show(const Options& options)
{
    // The field is still being edited: it holds its window's focus (a menu opened over it
    // may hold the application's for a moment).
    if (!m_typed || m_field->window()->focusWidget() != m_field)
        return;
    m_options = options;
    ensurePanel();
    m_list->clear();
    for (const Json& option : options) {
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, kRowHeight));
        if (!m_selectable || m_selectable(option))
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        else
            item->setFlags(Qt::NoItemFlags);
        if (m_fillItem)
            m_fillItem(item, option);
    }
    buildRows(0);
    m_list->setVisible(!options.isEmpty());
    m_empty->setVisible(options.isEmpty());
    m_highlighted = -1;
    highlight(nextSelectable(-1, 1));
    sizePanel();
    m_panel->show();
    watchClicks(true);
    revealPanel();
}

void AutocompleteField::buildRows(int first)
{
    if (!m_list || m_fillItem)
        return;
    // A panel's worth and one more, whatever the viewport's size so far.
    const int count = m_list->count();
    for (int i = std::max(first, 0); i < std::min(count, first + m_maxOptions + 2); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (m_list->itemWidget(item) || i >= m_options.size())
            continue;
        const Json& option = m_options[i];
        QWidget* row;
        if (m_itemBuilder) {
            row = m_itemBuilder(option);
        } else {
            auto* label = new ElidedLabel(optionName(option));
            label->setContentsMargins(12, 0, 12, 0);
            row = label;
        }
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_list->setItemWidget(item, row);
    }
}

void AutocompleteField::buildRowsInView()
{
    if (!m_list)
        return;
    const int value = m_list->verticalScrollBar()->value();
    buildRows(m_list->verticalScrollMode() == QAbstractItemView::ScrollPerPixel ? value / kRowHeight : value);
}

void AutocompleteField::ensurePanel()
{
    if (m_panel)
        return;
    const ThemeData& theme = ThemeData::current();
    m_panel = new QFrame(this);
    m_panel->hide();
    m_panel->setObjectName(QStringLiteral("optionsPanel"));
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, m_optionsColor.value_or(theme.cardColor));
    m_panel->setPalette(palette);
    // Raised from the form it stands in by its outline; a shadow would fall on the field above.
    if (m_elevation > 0)
        m_panel->setStyleSheet(QStringLiteral("#optionsPanel { background: %1; border: 1px solid %2; }")
                                   .arg(m_optionsColor.value_or(theme.cardColor).name(QColor::HexArgb),
                                        theme.dividerColor.name(QColor::HexArgb)));
    static_cast<QVBoxLayout*>(layout())->addWidget(m_panel);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(m_optionsPadding);
    layout->setSpacing(0);
    m_list = new QListWidget(m_panel);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_itemDelegate)
        m_list->setItemDelegate(m_itemDelegate);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         "QListWidget::item { border-bottom: 1px solid %1; }"
                                         "QListWidget::item:selected { background: %2; }")
                              .arg(theme.dividerColor.name(QColor::HexArgb), focusColor(theme).name(QColor::HexArgb)));
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    // A row's widget is made when the row comes into view: made for every option at once, the
    // gazetteer's 50 held the window's thread for 40 ms.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &AutocompleteField::buildRowsInView);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AutocompleteField::buildRowsInView);
    layout->addWidget(m_list);
    m_empty = new QLabel(Tr{QStringLiteral("Nincs találat."), QStringLiteral("No result.")}, m_panel);
    m_empty->setContentsMargins(12, 12, 12, 12);
    QPalette grey = m_empty->palette();
    grey.setColor(QPalette::WindowText, QColor(Qt::gray));
    m_empty->setPalette(grey);
    layout->addWidget(m_empty);

    m_scroll = new QVariantAnimation(m_panel);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, m_list,
            [this](const QVariant& v) { m_list->verticalScrollBar()->setValue(v.toInt()); });
}

void AutocompleteField::sizePanel()
{
    const int frame = 2 * m_panel->frameWidth();
    const int pad = m_optionsPadding.top() + m_optionsPadding.bottom() + frame;
    const int rows = int(m_options.size());
    // Whole rows or none: a form too short for the list scrolls rather than squeezing it.
    m_panel->setFixedHeight(rows == 0 ? m_empty->sizeHint().height() + pad
                                      : std::min(rows, m_maxOptions) * kRowHeight + pad);
}

QScrollArea* AutocompleteField::form() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

void AutocompleteField::revealPanel()
{
    QScrollArea* area = form();
    if (!area)
        return;
    // A scroll area does not tell its own host that what it holds grew: a dialog sized to the
    // area's wish grows with the list.
    area->updateGeometry();
    // After the form has made room for the list, on the next turn.
    QTimer::singleShot(0, area, [area, panel = m_panel, field = QPointer<QWidget>(m_field)] {
        if (!panel || !field || !panel->isVisible() || !area->widget() || !area->widget()->isAncestorOf(panel))
            return;
        area->ensureWidgetVisible(panel, 0, 0);
        area->ensureWidgetVisible(field, 0, 0);
    });
}

void AutocompleteField::watchClicks(bool on)
{
    m_closeOnRelease = false;
    if (on == m_watchingClicks)
        return;
    m_watchingClicks = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void AutocompleteField::hidePanel()
{
    watchClicks(false);
    m_highlighted = -1;
    if (!m_panel || m_panel->isHidden())
        return;
    m_panel->hide();
    if (QScrollArea* area = form())
        area->updateGeometry();
}

bool AutocompleteField::canChoose(int index) const
{
    return index >= 0 && index < m_options.size() && (!m_selectable || m_selectable(m_options[index]));
}

int AutocompleteField::nextSelectable(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < m_options.size(); i += step)
        if (canChoose(i))
            return i;
    return -1;
}

void AutocompleteField::highlight(int index)
{
    if (index < 0)
        return;
    m_highlighted = index;
    m_list->setCurrentRow(index);
    // Centred in view, eased over 120 ms unless animations are off.
    QScrollBar* bar = m_list->verticalScrollBar();
    const int target = std::clamp(index * kRowHeight + kRowHeight / 2 - m_list->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    const int duration = App::hasSettings() ? int(App::animationDuration(std::chrono::milliseconds(120)).count()) : 120;
    m_scroll->stop();
    if (duration == 0 || !m_panel->isVisible()) {
        bar->setValue(target);
        return;
    }
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->setDuration(duration);
    m_scroll->start();
}

void AutocompleteField::choose(int index)
{
    if (!canChoose(index))
        return; // the blank suggestion and the like are never taken
    const Json option = m_options[index];
    hidePanel();
    m_typed = false;
    const QString text = m_displayString ? m_displayString(option) : optionName(option);
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    m_field->setFocus();
    m_typed = false;
    emit selected(option);
}

bool AutocompleteField::eventFilter(QObject* watched, QEvent* event)
{
    if (m_watchingClicks && event->type() == QEvent::MouseButtonPress && !m_closeOnRelease) {
        // Seen once for each widget the press goes up through; where it lands decides.
        auto* widget = qobject_cast<QWidget*>(watched);
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const auto inside = [at](const QWidget* w) { return w && w->rect().contains(w->mapFromGlobal(at)); };
        if (widget && widget->window() == window() && !inside(m_field) && !(optionsVisible() && inside(m_panel)))
            m_closeOnRelease = true;
    }
    if (m_watchingClicks && event->type() == QEvent::MouseButtonRelease && m_closeOnRelease) {
        m_closeOnRelease = false;
        // After the release has reached what was pressed, which stays where it was pressed.
        QMetaObject::invokeMethod(this, [this] { hidePanel(); }, Qt::QueuedConnection);
    }
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        addClearButton();
        // The options' panel is made in a turn of its own once the field is focused, not in the
        // first keystroke's, which has the rows to make.
        if (!m_panel)
            QTimer::singleShot(0, this, [this] {
                if (!m_panel && m_field->hasFocus())
                    ensurePanel();
            });
    }
    if (watched == m_field && event->type() == QEvent::KeyPress && optionsVisible() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape closes the list, "No result." too, and nothing else: never the dialog.
        hidePanel();
        return true;
    }
    if (watched == m_field && event->type() == QEvent::KeyPress && optionsVisible() && !m_options.isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            highlight(nextSelectable(m_highlighted, 1));
            return true;
        case Qt::Key_Up:
            highlight(nextSelectable(m_highlighted < 0 ? int(m_options.size()) : m_highlighted, -1));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_highlighted >= 0)
                choose(m_highlighted);
            return true;
        default:
            break;
        }
    }
    if (watched == m_field && (event->type() == QEvent::Hide))
        hidePanel();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
