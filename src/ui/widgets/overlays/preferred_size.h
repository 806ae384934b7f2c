#pragma once
// A dialog's content that asks for a size without fixing it.
#include <QSize>

class QWidget;

namespace orvelle {

// The content in a holder that asks for the size and takes no more, but less where the window
// has less room: the dialog frame then shrinks it down to its least size and scrolls beyond.
QWidget* preferringSize(QWidget* content, const QSize& size);

} // namespace orvelle
