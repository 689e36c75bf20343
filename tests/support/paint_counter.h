// Counts the paint events a widget is sent while the counter watches it:
// how often a window is drawn, the outcome that a redraw on every change
// gets wrong.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget& widget) : m_Widget(widget) { widget.installEventFilter(this); }
    ~CPaintCounter() override { m_Widget.removeEventFilter(this); }
    CPaintCounter(const CPaintCounter&) = delete;
    CPaintCounter& operator=(const CPaintCounter&) = delete;

    int count = 0;

    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }

private:
    QWidget& m_Widget;
};
