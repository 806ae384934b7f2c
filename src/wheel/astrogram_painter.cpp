#include "wheel/astrogram_painter.h"

#include "wheel/fonts.h"

#include <QPainter>

namespace orvelle {

AstrogramPainter::AstrogramPainter(RepaintNotifierPtr repaint, AstrogramPainterSettingsPtr settings,
                                   std::optional<ThemeData> theme)
    : themeData(theme ? *theme : ThemeData::current()),
      repaint(std::move(repaint)),
      settings(settings ? std::move(settings) : std::make_shared<AstrogramPainterSettings>())
{
    Fonts::load();
}

AstrogramPainter::~AstrogramPainter() = default;

bool AstrogramPainter::hasValidLayerCache() const
{
    if (!m_cachedPictures || !m_cachedLayers || m_cachedLayers->size() != layers.size())
        return false;
    for (qsizetype i = 0; i < layers.size(); ++i)
        if ((*m_cachedLayers)[i].get() != layers[i].get())
            return false;
    return true;
}

void AstrogramPainter::clearLayerCache()
{
    m_cachedPictures.reset(); // releases every recording once
    m_cachedLayers.reset();
}

void AstrogramPainter::paintLayersWithCache(QPainter& canvas, const PaintLayer& paintLayer)
{
    if (!hasValidLayerCache()) {
        clearLayerCache();
        QList<std::shared_ptr<QPicture>> pictures;
        pictures.reserve(layers.size());
        for (qsizetype i = 0; i < layers.size(); ++i) {
            Layer& layer = *layers[i];
            if (layer.paintsLive()) {
                pictures.append(nullptr);
                continue;
            }
            auto picture = std::make_shared<QPicture>();
            QPainter recorder(picture.get());
            recorder.setRenderHints(canvas.renderHints());
            paintLayer(recorder, layer, int(i));
            recorder.end();
            pictures.append(std::move(picture));
        }
        ++m_recordings;
        m_cachedPictures = std::move(pictures);
        m_cachedLayers = layers;
    }
    const QList<std::shared_ptr<QPicture>>& pictures = *m_cachedPictures;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        if (pictures[i])
            canvas.drawPicture(0, 0, *pictures[i]);
        else
            paintLayer(canvas, *layers[i], int(i));
    }
}

void AstrogramPainter::setTheme(const ThemeData& theme)
{
    clearLayerCache();
    themeData = theme;
    for (const LayerPtr& layer : layers)
        layer->setTheme(theme);
}

void AstrogramPainter::requestRepaint()
{
    if (repaint)
        repaint->setValue(!repaint->value());
}

const TouchableArea* AstrogramPainter::areaAt(const QPointF& position) const
{
    for (const LayerPtr& layer : layers)
        for (const TouchableArea& area : layer->touchableAreas)
            if (area.contains(position))
                return &area;
    return nullptr;
}

} // namespace orvelle
