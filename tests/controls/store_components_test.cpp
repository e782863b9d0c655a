/*
 * Tests panel layout helpers, a component that owns a named store of abstract values, entry panels
 * that show one named entry of such a store, and a view that draws named entries. An entry panel
 * is given a store component and an entry name, and it then holds that entry's value. When the
 * entry is missing, the panel falls back to a default or to a listener. It refuses values of the
 * wrong type and lets go of what it holds when the component is deleted. The store view draws the
 * named entries at its scale and offset, and a listener may draw entries itself.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

#include "controls/controls_support.h"
#include "controls/imagecontrol.h"
#include "controls/layouts.h"
#include "controls/storecomponent.h"
#include "controls/storeentrycontrol.h"
#include "controls/storeviewcontrol.h"
#include "controls/zoompanel.h"
#include "imaging/pix_store.h"

namespace {

// ---------------------------------------------------------------------------
// Layouts

QWidget* Sized(QWidget* parent, int width, int height)
{
    auto* w = new QWidget(parent);
    w->resize(width, height);
    return w;
}

TEST(Layouts, FourColumnsShareTheWidth)
{
    QWidget panel;
    QWidget* first = Sized(&panel, 55, 20);
    QWidget* second = Sized(&panel, 10, 20);
    QWidget* third = Sized(&panel, 35, 20);
    QWidget* fourth = Sized(&panel, 10, 20);
    TFourColumnLayout layout(5, 400);
    // The wider label noted later wins. The first column is expected to be 60, five more than the
    // widest label noted (55), and the third 40, five more than 35.
    layout.NoteFirstWidth(Sized(&panel, 30, 20)); // a narrower label first
    layout.NoteFirstWidth(first);
    layout.NoteThirdWidth(third);
    // A null widget is ignored and leaves the width unchanged.
    layout.NoteFirstWidth(nullptr);
    EXPECT_EQ(layout.FirstWidth(), 60);
    EXPECT_EQ(layout.ThirdWidth(), 40);
    layout.AdjustFirst(first);
    layout.AdjustSecond(second);
    layout.AdjustThird(third);
    layout.AdjustFourth(fourth);
    layout.AdjustFourth(nullptr);
    EXPECT_EQ(first->x(), 5);
    // The second column starts after the 5-pixel margin and the 60-pixel first column: 5 + 60 =
    // 65.
    EXPECT_EQ(second->geometry(), QRect(65, 0, 142, 20));
    EXPECT_EQ(third->x(), 212);
    // The fourth column starts at 212 + 40 = 252, past the third column's width, and ends at 397.
    EXPECT_EQ(fourth->geometry(), QRect(252, 0, 145, 20));
    EXPECT_EQ(third->width(), 35); // labels keep their width
}

TEST(Layouts, LinesStartBelowTheLowestControl)
{
    QWidget panel;
    QWidget* a = Sized(&panel, 10, 20);
    QWidget* b = Sized(&panel, 10, 30);
    QWidget* c = Sized(&panel, 10, 10);
    TVerticalLayout layout(4);
    layout.AdjustControl(a);
    // The second argument moves this control down from the line's top: 4 + 2 = 6.
    layout.AdjustControl(b, 2);
    layout.AdjustControl(nullptr, 100);
    EXPECT_EQ(a->y(), 4);
    EXPECT_EQ(b->y(), 6);
    EXPECT_EQ(layout.Next(), 40); // 6 + 30 + 4
    // Current stays at the line's top, while Next tracks the lowest bottom.
    EXPECT_EQ(layout.Current(), 4);
    layout.NextLine();
    layout.SetGap(10);
    layout.AdjustControl(c);
    // After NextLine, the next control starts at the previous Next (40), and the new gap 10 makes
    // Next 40 + 10 + 10 = 60.
    EXPECT_EQ(c->y(), 40);
    EXPECT_EQ(layout.Next(), 60);
}

// ---------------------------------------------------------------------------
// Store component

TEST(StoreComponent, OwnsANamedStoreAndMakesAFreshOneWhenSwitchedBackOn)
{
    TStoreComponent component;
    ASSERT_NE(component.StoreData(), nullptr);
    EXPECT_EQ(component.StoreData()->name, "");
    component.SetStoreName(QStringLiteral("Results"));
    EXPECT_EQ(component.StoreData()->name, "Results");
    // This entry is put into the first store so the test can show that the store made later is a
    // new one.
    StoreToStore(component.StoreData(), "fp", NewAbstractNumber(1));

    component.SetAllocStore(false);
    EXPECT_EQ(component.StoreData(), nullptr);
    component.SetStoreName(QStringLiteral("Later"));
    // Switching back on through the property creates a fresh, empty store that takes the name set
    // while allocation was off.
    component.setProperty("AllocStore", true);
    ASSERT_NE(component.StoreData(), nullptr);
    EXPECT_EQ(component.StoreData()->name, "Later");
    EXPECT_TRUE(component.StoreData()->entries.empty());
}

// ---------------------------------------------------------------------------
// Entry controls

// Holds numbers only; a missing entry gets 7.
class NumberEntry : public TColoredStoreEntryControl {
public:
    using TColoredStoreEntryControl::TColoredStoreEntryControl;
    using TStoreEntryControl::StoreEntryChanged;
    // Counters for the overridden hooks, read by the tests.
    int Changes = 0;
    int Positioned = 0;
    int Colors = 0;
    // When false, CreateDefaultAbstract returns null, so a missing entry gets no default.
    bool Defaults = true;
    // -1 means nothing is held; the tests store only non-negative numbers.
    double Held() const { return Abstract() ? *AbstractGetNumber(Abstract()) : -1; }

protected:
    void CreateControls() override
    {
        // The name label shows the entry name. The edit and label names become suffixes of the
        // panel's object name, as the later test checks with a_lab and x_value.
        SetzlabName(CreateLabel(QStringLiteral("lab"), EntryName()));
        CreateEdit(QStringLiteral("value"), QString());
        SetzlabColor(CreateLabel(QStringLiteral("color"), QStringLiteral("colour")));
    }
    void PositionControls() override { ++Positioned; }
    void AbstractChanged() override { ++Changes; }
    void ColorChanged() override { ++Colors; }
    AbstractStruct* CreateDefaultAbstract() override { return Defaults ? NewAbstractNumber(7) : nullptr; }
    bool CheckAbstractType(const AbstractStruct* value) override
    {
        // Only numbers are accepted; the text case expects entryIsOfBadType once.
        return AbstractType(value) == AbstractNumber;
    }
};

double Stored(TStoreComponent& store, const char* name)
{
    // Reads the entry back, giving -1 when it is missing or not a number; what RecallFromStore
    // returned is freed afterwards.
    AbstractStruct* value = RecallFromStore(store.StoreData(), name);
    const double number = value && AbstractGetNumber(value) ? *AbstractGetNumber(value) : -1;
    DeleteAbstract(value);
    return number;
}

TEST(StoreEntryControl, DefaultEntryRules)
{
    struct Case {
        const char* what;
        const char* stored; // "number", "text" or none
        bool defaults;
        bool listener;
        double held;
        double inStore;
        int badType;
        int missing;
    };
    // Columns are: what is stored under count beforehand, whether a default exists, whether an
    // entryMissing listener is connected, the number held, the number read back from the store,
    // and how often each signal fired. With a listener the default is not used: nothing is held or
    // stored, and the listener runs once.
    const Case cases[] = {
        {"stored number is held", "number", true, false, 3, 3, 0, 0},
        {"missing entry gets the default", nullptr, true, false, 7, 7, 0, 0},
        {"missing entry without a default", nullptr, false, false, -1, -1, 0, 0},
        {"a listener creates it instead", nullptr, true, true, -1, -1, 0, 1},
        {"a text is refused and stays stored", "text", true, false, -1, -1, 1, 0},
    };
    for (const Case& c : cases) {
        TStoreComponent store;
        if (c.stored)
            StoreToStore(store.StoreData(), "count",
                std::string(c.stored) == "number" ? NewAbstractNumber(3) : NewAbstractText("three"));
        NumberEntry entry;
        entry.Defaults = c.defaults;
        QSignalSpy badType(&entry, &TStoreEntryControl::entryIsOfBadType);
        int missing = 0;
        if (c.listener) QObject::connect(&entry, &TStoreEntryControl::entryMissing, [&] { ++missing; });
        entry.SetEntryName(QStringLiteral("count")); // no store yet: nothing
        EXPECT_EQ(entry.Abstract(), nullptr) << c.what;
        entry.SetStore(&store);
        EXPECT_EQ(entry.Held(), c.held) << c.what;
        // A default used for a missing entry is also written into the store, so it reads back as
        // 7.
        EXPECT_EQ(Stored(store, "count"), c.inStore) << c.what;
        EXPECT_EQ(badType.count(), c.badType) << c.what;
        EXPECT_EQ(missing, c.missing) << c.what;
        // AbstractChanged runs once when a number is held and also when a bad-typed entry is
        // refused; with nothing held it does not run.
        EXPECT_EQ(entry.Changes, c.held >= 0 || c.badType ? 1 : 0) << c.what;
        if (std::string(c.what).find("text") != std::string::npos) {
            AbstractStruct* kept = RecallFromStore(store.StoreData(), "count");
            EXPECT_EQ(*AbstractGetText(kept), "three");
            DeleteAbstract(kept);
        }
    }
}

TEST(StoreEntryControl, FollowsTheEntryAndReleasesWhatItHeld)
{
    auto store = std::make_unique<TStoreComponent>();
    StoreToStore(store->StoreData(), "a", NewAbstractNumber(1));
    StoreToStore(store->StoreData(), "b", NewAbstractNumber(2));
    auto entry = std::make_unique<NumberEntry>();
    entry->SetStore(store.get());
    entry->SetEntryName(QStringLiteral("a"));
    EXPECT_EQ(entry->Held(), 1);
    // A weak pointer to the held value shows whether the panel still keeps it alive.
    std::weak_ptr<AbstractValue> watched = entry->Abstract()->value;

    StoreToStore(store->StoreData(), "a", NewAbstractNumber(10));
    EXPECT_EQ(entry->Held(), 1); // the old value, still held
    entry->SetStore(store.get()); // the same component reads the entry again
    EXPECT_EQ(entry->Held(), 10);
    // Re-reading dropped the old value and nothing else kept it, so it is gone.
    EXPECT_TRUE(watched.expired());

    entry->SetEntryName(QStringLiteral("b"));
    EXPECT_EQ(entry->Held(), 2);
    // An empty entry name drops the held value.
    entry->SetEntryName(QString());
    EXPECT_EQ(entry->Abstract(), nullptr);

    entry->SetEntryName(QStringLiteral("b"));
    watched = entry->Abstract()->value;
    store.reset(); // the component goes: the panel lets go of it and the value
    EXPECT_EQ(entry->Store(), nullptr);
    EXPECT_EQ(entry->Abstract(), nullptr);
    EXPECT_TRUE(watched.expired());

    // Held until the panel goes.
    TStoreComponent other;
    StoreToStore(other.StoreData(), "a", NewAbstractNumber(5));
    entry->SetStore(&other);
    entry->SetEntryName(QStringLiteral("a"));
    watched = entry->Abstract()->value;
    RemoveFromStore(other.StoreData(), "a");
    // Removing the entry from the store does not free the value while the panel still holds it.
    EXPECT_FALSE(watched.expired());
    entry.reset();
    // Destroying the panel releases the last reference.
    EXPECT_TRUE(watched.expired());
}

TEST(StoreEntryControl, ControlsAreCreatedOnFirstShowAndRenamedWithThePanel)
{
    auto host = ShownHost(300, 200);
    auto* entry = new NumberEntry(host.get());
    entry->setObjectName(QStringLiteral("a"));
    // This child's name starts with the panel's name, but it is not one of the panel's controls;
    // renaming must leave it alone.
    auto* stranger = new QLabel(QStringLiteral("other"), entry);
    stranger->setObjectName(QStringLiteral("ab"));
    entry->SetEntryName(QStringLiteral("count"));
    // No controls exist before the panel is first shown.
    EXPECT_EQ(entry->zlabName(), nullptr);
    entry->resize(200, 80);
    entry->show();
    Settle();
    QLabel* name = entry->zlabName();
    ASSERT_NE(name, nullptr);
    // Control names are the panel's object name, an underscore, and the name given in
    // CreateControls.
    EXPECT_EQ(name->objectName(), QStringLiteral("a_lab"));
    EXPECT_EQ(name->text(), QStringLiteral("count"));
    EXPECT_TRUE(name->isVisible());
    EXPECT_GE(entry->Positioned, 1);

    entry->SetName(QStringLiteral("x"));
    EXPECT_EQ(entry->objectName(), QStringLiteral("x"));
    // Renaming the panel gives its own controls the new prefix.
    EXPECT_EQ(name->objectName(), QStringLiteral("x_lab"));
    EXPECT_NE(entry->findChild<QLineEdit*>(QStringLiteral("x_value")), nullptr);
    EXPECT_EQ(stranger->objectName(), QStringLiteral("ab"));

    entry->SetEntryName(QStringLiteral("other"));
    EXPECT_EQ(name->text(), QStringLiteral("other"));

    // Gaps: a change places the controls again, the same value does not.
    const int positioned = entry->Positioned;
    // Setting 4 does not reposition, so it matches the gap already in use; 8 repositions once.
    entry->SetzzVerticalGap(4);
    EXPECT_EQ(entry->Positioned, positioned);
    entry->SetzzVerticalGap(8);
    EXPECT_EQ(entry->Positioned, positioned + 1);
    // With automatic positioning off, a gap change no longer repositions the controls.
    entry->SetzzAutoPosition(false);
    entry->SetzzHorizontalGap(9);
    EXPECT_EQ(entry->Positioned, positioned + 1);

    // Colour: the colour label shows it; no change, no notice.
    entry->SetColor(QColor(255, 0, 0));
    // Setting the same colour again sends no second notice.
    entry->SetColor(QColor(255, 0, 0));
    EXPECT_EQ(entry->Colors, 1);
    EXPECT_EQ(entry->zlabColor()->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    name->setParent(host.get()); // a label moved away is no longer the panel's
    EXPECT_EQ(entry->zlabName(), nullptr);
    delete name;
}

// ---------------------------------------------------------------------------
// Store view

TEST(StoreViewControl, DrawsTheNamedEntriesAtItsScaleAndOffset)
{
    auto store = std::make_unique<TStoreComponent>();
    ImageStruct* image = NewImage8(2, 2);
    // A 2 x 2 image filled with grey 200.
    ImageFill(image, 200);
    StoreToStore(store->StoreData(), "img", NewAbstractImage(image));
    StoreToStore(store->StoreData(), "mine", NewAbstractText("drawn by the application"));

    auto host = ShownHost(120, 120);
    auto* view = new TStoreViewControl(host.get());
    view->setGeometry(0, 0, 40, 40);
    view->SetBorderColor(QColor(0, 0, 255));
    view->show();
    Settle();
    EXPECT_EQ(PixelAt(Grab(view), 5, 5), QColor(0, 0, 255)); // no store: the background only

    view->SetStore(store.get());
    view->SetStrings({QStringLiteral("img"), QStringLiteral("mine")});
    view->SetXOffset(10);
    view->SetYOffset(20);
    view->SetXScale(3);
    view->SetYScale(3);
    int asked = 0;
    QObject::connect(view, &TStoreViewControl::entryDrawing,
        [&](void* context, AbstractStruct* entry, float x, float y, float, float, const char*, int& drawn) {
            // The listener draws only text entries, as a 2 x 2 green square at the given position,
            // and reports that it drew by setting drawn to 1.
            if (AbstractType(entry) != AbstractText) return;
            ++asked;
            static_cast<QPainter*>(context)->fillRect(QRectF(x, y, 2, 2), QColor(0, 255, 0));
            drawn = 1;
        });
    const QImage shown = Grab(view);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(PixelAt(shown, 12, 22), QColor(200, 200, 200)); // image pixels at 10 + 3i, 20 + 3j
    // Pixel (15, 25) lies in the block of image pixel (1, 1), which runs from 13 to 16 across.
    // Pixel (9, 22) is one column left of the picture and shows the border colour.
    EXPECT_EQ(PixelAt(shown, 15, 25), QColor(200, 200, 200));
    EXPECT_EQ(PixelAt(shown, 9, 22), QColor(0, 0, 255));
    EXPECT_EQ(PixelAt(shown, 10, 20), QColor(0, 255, 0)); // the text, drawn by the listener over the image
    EXPECT_EQ(PixelAt(shown, 0, 0), QColor(0, 0, 255));

    store.reset(); // the component goes: so do its entries
    // Deleting the component clears the view's store, and the image is no longer drawn.
    EXPECT_EQ(view->Store(), nullptr);
    EXPECT_EQ(PixelAt(Grab(view), 12, 22), QColor(0, 0, 255));
}

TEST(StoreViewControl, SettersRepaintOnlyOnChange)
{
    auto host = ShownHost(100, 100);
    auto* view = new TStoreViewControl(host.get());
    view->setGeometry(0, 0, 50, 50);
    view->show();
    // The default XSize is 256.
    EXPECT_EQ(view->XSize(), 256);
    PaintCounter paints(view);
    paints.Reset();
    view->SetXScale(1);
    view->SetStrings({});
    view->SetBorderColor(QColor(1, 2, 3));
    view->SetXSize(10);
    // None of these four setters leads to a paint.
    EXPECT_EQ(paints.CountAfterSettle(), 0);
    view->SetYOffset(4);
    EXPECT_GE(paints.CountAfterSettle(), 1);
    paints.Reset();
    view->SetStrings({QStringLiteral("a")});
    EXPECT_GE(paints.CountAfterSettle(), 1);
    paints.Reset();
    // ApplyZoom sets both scales and offsets in one call and repaints.
    view->ApplyZoom(2, 2, 0, 4);
    EXPECT_GE(paints.CountAfterSettle(), 1);
    EXPECT_EQ(view->XScale(), 2);
}

TEST(StoreViewControl, MouseGoesToItsSignalOrElseAZoomPanelsHook)
{
    auto host = ShownHost(100, 100);
    auto* view = new TStoreViewControl(host.get());
    view->setGeometry(0, 0, 50, 50);
    view->show();
    Settle();
    int hooked = 0;
    // With nothing connected to mousePressed, a press goes to this hook.
    view->OnAutoMouseDown.Call = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        ++hooked;
        EXPECT_EQ(QPoint(x, y), QPoint(7, 9));
    };
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(hooked, 1);
    QSignalSpy pressed(view, &TStoreViewControl::mousePressed);
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(3, 4));
    // Once mousePressed has a listener, the press goes to the signal and the hook is not called
    // again.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(hooked, 1);
}

TEST(StoreViewControl, TransparentShowsWhatLiesBeneath)
{
    auto host = ShownHost(60, 60);
    QPalette red = host->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    host->setPalette(red);
    host->setAutoFillBackground(true);
    auto* view = new TStoreViewControl(host.get());
    view->setGeometry(10, 10, 30, 30);
    view->show();
    Settle();
    EXPECT_EQ(PixelAt(Grab(host.get()), 20, 20), QColor(0, 0, 0)); // opaque: its border colour
    view->SetTransparent(true);
    Settle();
    // Once transparent, the view paints no background and the host's red shows through.
    EXPECT_EQ(PixelAt(Grab(host.get()), 20, 20), QColor(255, 0, 0));
}

TEST(StoreViewControl, AZoomPanelZoomsItWithTheImage)
{
    auto host = ShownHost(240, 140);
    auto* panel = new TZoomPanel(host.get());
    panel->setGeometry(0, 0, 200, 100);
    auto* image = new TImageControl(panel);
    image->SetXSize(100);
    image->SetYSize(50);
    auto* view = new TStoreViewControl(panel);
    panel->SetAutoMouse(true);
    panel->show();
    Settle();
    panel->SetFracScale(2);
    EXPECT_FLOAT_EQ(view->XScale(), 4); // 200 x 2 / 100
    // The vertical scale follows the same rule: 100 x 2 / 50 = 4.
    EXPECT_FLOAT_EQ(view->YScale(), 4);
    // The view shares the image's offset.
    EXPECT_FLOAT_EQ(view->XOffset(), image->XOffset());
    // The panel has set the view's mouse hook, as for its other layers.
    EXPECT_TRUE(static_cast<bool>(view->OnAutoMouseDown));
}

} // namespace
