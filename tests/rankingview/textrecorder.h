/*
 * Captures the text a widget paints so that tests can check it. textsOf makes a recorder of the
 * widget's size and renders into it; QPainter asks metric for the geometry and paintEngine for the
 * engine, whose drawTextItem appends each text to the recorder's list, while shapes and pixmaps
 * are dropped. The engine holds only a pointer to that list, set in the constructor before any
 * painting.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QWidget>

// A paint device that keeps every text drawn on it, as the painter was
// given it: what a widget shows, read from its painting rather than from
// its code.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size) : m_size(size) { m_engine.texts = &texts; }

    QStringList texts;

    // Everything widget paints at its size, in one string per text.
    static QStringList textsOf(QWidget *widget)
    {
        TextRecorder recorder(widget->size());
        widget->render(&recorder);
        return recorder.texts;
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Whole millimetres at the 96 dpi given below: 25.4 / 96 equals 254 / 960, so 1280
            // pixels give 338.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature keeps QPainter from emulating effects through other calls, so
        // text arrives at drawTextItem as text.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        QStringList *texts = nullptr;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts->append(item.text());
        }
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }
    };
    QSize m_size;
    // Mutable because the const paintEngine() hands out a non-const pointer.
    mutable Engine m_engine;
};
