// A multi-view with four panes: a video frame, the same frame zoomable with
// its boxes drawn over it, an error curve, and a store view holding a
// thumbnail, the boxes, the curve and two results.
//
//   multiview-demo [--zoom PANE] [--grab FILE.png]
//
// A click on a pane's title makes it the active one; Z shows the active pane
// alone, or all of them again. --zoom starts with pane PANE (11, 12, 21 or
// 22) alone. With --grab the window is drawn once into FILE.png and the
// program ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>

#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/multiview.h"
#include "controls/storecomponent.h"
#include "controls/storeviewcontrol.h"
#include "controls/vectorcontrol.h"
#include "controls/zoompanel.h"
#include "imaging/pix_store.h"

namespace {

// The frame is 360 x 288, a 1.25 aspect ratio that pane 11 and the zoom panel's client ratio both
// take from these two constants.
constexpr int FrameWidth = 360;
constexpr int FrameHeight = 288;

// A box covers x0 <= x < x1 and y0 <= y < y1 (as MakeFrame tests it), with its colour as r, g, b.
struct Box {
    int x0, y0, x1, y1;
    uint8_t r, g, b;
};
// The same three boxes paint the frame and give FillBoxes its rectangles, so the drawn boxes line
// up with the objects in the picture.
const Box Objects[] = {
    {40, 60, 110, 200, 200, 80, 60},
    {150, 90, 210, 230, 70, 160, 220},
    {250, 40, 330, 150, 230, 200, 60},
};

// A street-like frame: a sky-to-ground gradient with three coloured objects.
ImageStruct* MakeFrame()
{
    ImageStruct* frame = NewImageRGB(FrameWidth, FrameHeight);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            uint8_t* p = ImagePixel(frame, x, y);
            // The shade runs from 60 on the top row to 60 + 120 * 287 / 288 = 179 on the bottom
            // one, so every channel below stays within 0..255: blue reaches at most 219, and red
            // goes from 40 at the top left to 179 - 20 + 359 / 12 = 188 at the bottom right.
            const int shade = 60 + 120 * y / FrameHeight;
            p[0] = static_cast<uint8_t>(shade + 40); // blue
            p[1] = static_cast<uint8_t>(shade);
            p[2] = static_cast<uint8_t>(shade - 20 + x / 12);
            // Inside a box its colour replaces the gradient, written in the same blue, green, red
            // order as the gradient.
            for (const Box& o : Objects)
                if (x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1) {
                    p[0] = o.b;
                    p[1] = o.g;
                    p[2] = o.r;
                }
        }
    return frame;
}

// Ground truth in green and a tracker's boxes, a little off, in red.
void FillBoxes(GraphicsListStruct* list)
{
    ClearList(list);
    for (const Box& o : Objects) {
        // The ground-truth rectangle takes the box's corners as they are; the tracker's is shifted
        // by +6, -5, +4 and -8, so the first object's 40, 60, 110, 200 becomes 46, 55, 114, 192.
        GraphicsRectangleStruct gt{0x00FF00, float(o.x0), float(o.y0), float(o.x1), float(o.y1)};
        GraphicsRectangleStruct e{
            0x0000FF, float(o.x0 + 6), float(o.y0 - 5), float(o.x1 + 4), float(o.y1 - 8)};
        AddRectangleToList(list, &gt);
        AddRectangleToList(list, &e);
    }
}

// A false-positive rate over 300 frames.
void FillCurve(VectorStruct* curve)
{
    SetVectorLength(curve, 300);
    // Two sines around 0.25 keep the curve between 0.0 and 0.5; frames 181 to 199 add 0.3, up to
    // 0.8, still inside the control's 0..1 range.
    for (int i = 0; i < 300; ++i)
        curve->values[static_cast<std::size_t>(i)] = static_cast<float>(
            0.25 + 0.15 * std::sin(i / 17.0) + 0.1 * std::sin(i / 5.0) + (i > 180 && i < 200 ? 0.3 : 0.0));
}

// Writes where and at what scale a store value is drawn; color defaults to 0.
void Place(AbstractStruct* value, float x, float y, float xscale, float yscale, uint32_t color = 0)
{
    AbstractPlacement* p = AbstractGetPlacement(value);
    p->x = x;
    p->y = y;
    p->xscale = xscale;
    p->yscale = yscale;
    p->color = color;
}

class DemoWindow : public QWidget {
public:
    // FFrame is declared before FView, so the frame exists before any control is built and handed
    // it.
    DemoWindow() : FFrame(MakeFrame()), FView(new TMultiView(this))
    {
        setWindowTitle(QStringLiteral("Multi-view demonstration"));
        FView->SetColCount(2);
        FView->SetRowCount(2);

        auto* image = new TImageControl(this);
        image->SetImage(FFrame);
        image->SetAutoScale(true);
        image->SetBorderColor(QColor(40, 40, 40));

        auto* zoom = new TZoomPanel(this);
        // The zoomed image and the transparent box list are both children of the zoom panel, so
        // the rectangles are drawn over the picture.
        auto* zoomed = new TImageControl(zoom);
        zoomed->SetImage(FFrame);
        zoomed->SetBorderColor(QColor(40, 40, 40));
        auto* boxes = new TGraphicsListControl(zoom);
        boxes->SetTransparent(true);
        FillBoxes(boxes->List());
        zoom->SetClientRatio(float(FrameWidth) / FrameHeight);
        zoom->SetAutoMouse(true);

        auto* curve = new TVectorControl(this);
        FillCurve(curve->Vector());
        curve->SetMin(0);
        curve->SetMax(1);
        curve->SetVectorColor(QColor(200, 0, 0));

        FStore = new TStoreComponent(this);
        FStore->SetStoreName(QStringLiteral("Sequence"));
        StoreStruct* store = FStore->StoreData();
        // The store gets a picture of its own, filled from FFrame, rather than FFrame itself.
        ImageStruct* thumbnail = NewImageRGB(FrameWidth, FrameHeight);
        ImageTransfer(thumbnail, FFrame);
        AbstractStruct* value = NewAbstractImage(thumbnail);
        Place(value, 8, 8, 0.5f, 0.5f);
        StoreToStore(store, "frame", value);
        value = NewAbstractList(boxes->List());
        Place(value, 8, 8, 0.5f, 0.5f);
        StoreToStore(store, "boxes", value);
        value = NewAbstractVector(curve->Vector());
        // The curve sits below the thumbnail, at y 168, with yscale 50 and max 1, so a value of 1
        // spans 50 units.
        Place(value, 8, 168, 0.6f, 50, 0x00FFFF);
        AbstractGetPlacement(value)->max = 1;
        StoreToStore(store, "fp", value);
        value = NewAbstractText("FP over 300 frames");
        Place(value, 200, 8, 1, 1, 0xFFFFFF);
        StoreToStore(store, "caption", value);
        value = NewAbstractNumber(0.8125);
        Place(value, 200, 28, 1, 1, 0x80FF80);
        StoreToStore(store, "fmeasure", value);
        auto* storeView = new TStoreViewControl(this);
        storeView->SetStore(FStore);
        storeView->SetBorderColor(QColor(30, 30, 60));
        storeView->SetStrings({QStringLiteral("frame"), QStringLiteral("boxes"), QStringLiteral("fp"),
            QStringLiteral("caption"), QStringLiteral("fmeasure")});

        // Pane numbers give the row, then the column, of the 2 x 2 view: 12 is row 1, column 2.
        const struct {
            int pane;
            const char* caption;
            QWidget* control;
            float ratio;
        } panes[] = {
            {11, "Video frame", image, float(FrameWidth) / FrameHeight},
            {12, "Boxes over the frame (drag, right-drag or wheel to zoom)", zoom, -1},
            {21, "FP per frame", curve, -1},
            {22, "Store \"Sequence\"", storeView, -1},
        };
        for (const auto& p : panes) {
            TMultiViewClient* client = FView->Client(p.pane);
            client->SetCaption(QString::fromUtf8(p.caption));
            client->SetRatio(p.ratio);
            client->SetControl(p.control);
        }
        FView->SetResizeClients(true);
        auto* toggle = new QShortcut(QKeySequence(Qt::Key_Z), this);
        // Z toggles between showing the active pane alone and showing all four.
        connect(toggle, &QShortcut::activated, this, [this] { FView->SetZoomed(!FView->Zoomed()); });
        resize(800, 600);
    }

    TMultiView* View() const { return FView; }

    ~DemoWindow() override
    {
        // The controls show the frame; it is freed once they are gone.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        DeleteImage(FFrame);
    }

protected:
    // The multi-view always fills the whole window, whatever its size.
    void resizeEvent(QResizeEvent*) override { FView->setGeometry(rect()); }

private:
    ImageStruct* FFrame;
    TMultiView* FView;
    TStoreComponent* FStore = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Multi-view demonstration"));
    parser.addHelpOption();
    const QCommandLineOption grab(
        QStringLiteral("grab"), QStringLiteral("Save the window to FILE and end."), QStringLiteral("FILE"));
    parser.addOption(grab);
    const QCommandLineOption zoom(
        QStringLiteral("zoom"), QStringLiteral("Show pane PANE alone."), QStringLiteral("PANE"));
    parser.addOption(zoom);
    parser.process(app);

    DemoWindow window;
    if (parser.isSet(zoom)) {
        // The pane comes from toInt, which gives 0 for text that is not a number.
        window.View()->SetActiveClient(parser.value(zoom).toInt());
        window.View()->SetZoomed(true);
    }
    window.show();
    if (parser.isSet(grab)) {
        // The window is grabbed 300 ms after show; if the picture cannot be saved, the program
        // exits with 1 instead of 0.
        QTimer::singleShot(300, &app, [&] {
            const QString file = parser.value(grab);
            if (!window.grab().save(file)) {
                std::fprintf(stderr, "multiview-demo: cannot write %s\n", qPrintable(file));
                app.exit(1);
                return;
            }
            app.quit();
        });
    }
    return app.exec();
}
