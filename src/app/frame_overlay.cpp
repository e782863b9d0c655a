/*
 * Turns one frame's GT and tracker boxes, with the events the standard metrics' analysis recorded
 * for that frame, into the boxes, labels and legend keys the video view draws. It also builds both
 * legends and the colours of the window's own evaluation. StandardBoxes looks up each box by ID
 * among the frame's events and picks its look, colour and label from the event's kind. It also
 * selects the picked track and fills refs in step with the returned boxes, so refs[i] gives box
 * i's side, ID and table row. SetBoxMask adds a translucent fill from a run-length mask, sized to
 * the mask's extent only.
 */
#include "app/frame_overlay.h"

#include <QImage>
#include <QString>

#include "app/analysis_colours.h"
#include "app/view_colours.h"
#include "imaging/pixcolor.h"

namespace {

// A mask's fill: its box's colour, the picture still readable under it.
constexpr int kMaskAlpha = 96;

// Forces the top byte to full opacity, so a 0xRRGGBB value from ViewColours becomes an opaque
// colour.
QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

// Returns the first GT-side event with this ID whose kind is not removed. A removed GT event is
// skipped, so such a box is drawn as not in the standard metrics.
const orvoBoxEvent* FindGt(std::span<const orvoBoxEvent> events, int32_t id)
{
    for (const orvoBoxEvent& e : events)
        if (e.has_gt() && e.kind != orvoBoxEventKind::removed && e.gt_id == id) return &e;
    return nullptr;
}

// Unlike FindGt, a removed event is returned here, so the tracker loop can draw the box as taken
// out, with its reason.
const orvoBoxEvent* FindTracker(std::span<const orvoBoxEvent> events, int32_t id)
{
    for (const orvoBoxEvent& e : events)
        if (e.has_tracker() && e.tracker_id == id) return &e;
    return nullptr;
}

QRectF BoxOf(const _orvoEvent& e)
{
    return QRectF(QPointF(e.x0, e.y0), QPointF(e.x1, e.y1));
}

// Gives the text added after the ID of a box the metrics ignored or took out. The class reasons
// carry the object's class number, and an unlisted reason gives an empty string.
QString Reason(const orvoBoxEvent& e)
{
    switch (e.reason) {
    case orvoRemovalReason::zero_marked:
        return QStringLiteral("zero-marked");
    case orvoRemovalReason::distractor_class:
        return QStringLiteral("distractor class %1").arg(e.object_class);
    case orvoRemovalReason::other_class:
        return QStringLiteral("class %1 not evaluated").arg(e.object_class);
    case orvoRemovalReason::matched_distractor:
        return QStringLiteral("on a distractor");
    }
    return {};
}

QString Id(int32_t id)
{
    return QString::number(id);
}

// A box's legend key is its look's enum value, the same number StandardLegend puts on its entries.
int Key(TStandardLook look)
{
    return static_cast<int>(look);
}

} // namespace

std::vector<TOverlayBox> StandardBoxes(const orvoFrameEval& record, const TStandardAnalysis& analysis,
    const TOverlayOptions& options, const TTrackPick& pick, std::vector<TOverlayRef>* refs)
{
    return StandardBoxes(record.frame, record.gt, record.e, analysis, options, pick, refs);
}

std::vector<TOverlayBox> StandardBoxes(int32_t frame, const orvoEventSelection& gt_boxes,
    const orvoEventSelection& tracker, const TStandardAnalysis& analysis, const TOverlayOptions& options,
    const TTrackPick& pick, std::vector<TOverlayRef>* refs)
{
    const std::span<const orvoBoxEvent> events = analysis.FrameEvents(frame);
    std::vector<TOverlayBox> boxes;
    // refs is cleared first, so a caller may reuse one vector from frame to frame. The add lambda
    // keeps boxes and refs in step and selects only the box whose side and ID equal a valid pick.
    refs->clear();
    const auto add = [&](TOverlayBox box, bool gt, int32_t id, int row) {
        box.selected = pick.valid && pick.gt == gt && pick.id == id;
        boxes.push_back(std::move(box));
        refs->push_back({gt, id, row});
    };
    // Boxes not evaluated first, then the GT boxes, then the tracker boxes
    // (thin, over the GT boxes they match).
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < gt_boxes.events.size(); ++i) {
            const _orvoEvent& b = *gt_boxes.events[i];
            const orvoBoxEvent* e = FindGt(events, b.id);
            const bool ignored = !e || e->kind == orvoBoxEventKind::ignored_gt;
            if (ignored != (pass == 0)) continue;
            TOverlayBox box;
            box.rect = BoxOf(b);
            box.label = QStringLiteral("GT ") + Id(b.id);
            box.short_label = Id(b.id);
            // A GT box is dotted when it has no event and hatched with the reason when ignored. A
            // miss is dashed, and every other kind is drawn matched.
            if (!e) {
                box.look = TBoxLook::Dotted;
                box.color = Rgb(ViewColours::kNotEvaluated);
                box.label += QStringLiteral(": not in the standard metrics");
                box.legend_key = Key(TStandardLook::NotEvaluated);
            } else if (ignored) {
                box.look = TBoxLook::Hatched;
                box.color = Rgb(ViewColours::kNotEvaluated);
                box.label += QStringLiteral(": ") + Reason(*e);
                box.legend_key = Key(TStandardLook::GtIgnored);
            } else if (e->kind == orvoBoxEventKind::miss) {
                box.look = TBoxLook::Dashed;
                box.color = Rgb(ViewColours::kGtMissed);
                box.legend_key = Key(TStandardLook::GtMissed);
            } else {
                box.look = TBoxLook::Solid;
                box.color = Rgb(ViewColours::kGtMatched);
                box.legend_key = Key(TStandardLook::GtMatched);
            }
            // row is the box's index in gt_boxes.events, which is the row of its object table.
            add(std::move(box), true, b.id, static_cast<int>(i));
        }
    }
    for (size_t i = 0; i < tracker.events.size(); ++i) {
        const _orvoEvent& b = *tracker.events[i];
        const orvoBoxEvent* e = FindTracker(events, b.id);
        TOverlayBox box;
        box.rect = BoxOf(b);
        box.label = Id(b.id);
        box.short_label = box.label;
        box.label_below = true;
        // own is used only for a matched tracker box. The other looks keep their fixed colours
        // whatever track_colours says.
        const QColor own =
            options.track_colours ? Rgb(ViewColours::TrackRgb(b.id)) : Rgb(ViewColours::kTrackerMatched);
        // A tracker box with no event, or a removed one, is thin, dotted and grey. The legend key
        // tells them apart: TakenOut, with the reason, for a removed event, and NotEvaluated when
        // there is none.
        if (!e || e->kind == orvoBoxEventKind::removed) {
            box.look = TBoxLook::Dotted;
            box.color = Rgb(ViewColours::kNotEvaluated);
            box.width = 1;
            box.label +=
                e ? QStringLiteral(": ") + Reason(*e) : QStringLiteral(": not in the standard metrics");
            box.legend_key = Key(e ? TStandardLook::TakenOut : TStandardLook::NotEvaluated);
        } else if (e->kind == orvoBoxEventKind::false_positive) {
            box.look = TBoxLook::Solid;
            box.color = Rgb(ViewColours::kFalsePositive);
            box.legend_key = Key(TStandardLook::FalsePositive);
        } else if (e->kind == orvoBoxEventKind::id_switch) {
            box.look = TBoxLook::Solid;
            box.width = 3;
            box.color = Rgb(ViewColours::kIdSwitch);
            // The mark reads the GT ID, then the previous and the new tracker ID. For example, "GT
            // 7: 1003 → 1004".
            box.mark = QStringLiteral("GT %1: %2 \u2192 %3")
                           .arg(Id(e->gt_id), Id(e->previous_tracker_id), Id(e->tracker_id));
            box.mark_color = Rgb(ViewColours::kIdSwitch);
            box.legend_key = Key(TStandardLook::IdSwitch);
        } else {
            box.look = TBoxLook::Thin;
            box.color = own;
            box.legend_key = Key(TStandardLook::TrackerMatched);
        }
        add(std::move(box), false, b.id, static_cast<int>(i));
    }
    // Labels are cleared after every box is built, so turning labels off also drops the reason
    // texts. The ID switch's mark stays.
    if (!options.labels)
        for (TOverlayBox& box : boxes) {
            box.label.clear();
            box.short_label.clear();
        }
    return boxes;
}

// Lists every look, in a fixed order, whatever a frame holds. The keys equal those StandardBoxes
// gives, so the view can keep just the entries a frame uses. With track_colours on, the matched
// entry's swatch is track ID 7's colour.
std::vector<TLegendEntry> StandardLegend(const TOverlayOptions& options)
{
    const QColor grey = Rgb(ViewColours::kNotEvaluated);
    return {
        {Rgb(ViewColours::kGtMatched), TBoxLook::Solid, 2, QStringLiteral("GT matched"),
            Key(TStandardLook::GtMatched)},
        {Rgb(ViewColours::kGtMissed), TBoxLook::Dashed, 2, QStringLiteral("GT missed"),
            Key(TStandardLook::GtMissed)},
        {grey, TBoxLook::Hatched, 1, QStringLiteral("GT not evaluated"), Key(TStandardLook::GtIgnored)},
        {options.track_colours ? Rgb(ViewColours::TrackRgb(7)) : Rgb(ViewColours::kTrackerMatched),
            TBoxLook::Thin, 1,
            options.track_colours ? QStringLiteral("tracker matched (its colour)")
                                  : QStringLiteral("tracker matched"),
            Key(TStandardLook::TrackerMatched)},
        {Rgb(ViewColours::kFalsePositive), TBoxLook::Solid, 2, QStringLiteral("false positive"),
            Key(TStandardLook::FalsePositive)},
        {Rgb(ViewColours::kIdSwitch), TBoxLook::Solid, 3, QStringLiteral("ID switch"),
            Key(TStandardLook::IdSwitch)},
        {grey, TBoxLook::Dotted, 1, QStringLiteral("tracker box taken out"), Key(TStandardLook::TakenOut)},
        {grey, TBoxLook::Dotted, 2, QStringLiteral("not in the standard metrics"),
            Key(TStandardLook::NotEvaluated)},
    };
}

uint32_t ErrorsEColour(bool safe)
{
    // With safe, the ViewColours vermilion is used; otherwise pure red. ColorRef gives the value
    // in the order the overlay list stores.
    return safe ? ColorRef(Rgb(ViewColours::kVermilion)) : ColorRef(QColor(0xFF, 0x00, 0x00));
}

uint32_t ErrorsGtColour(bool safe)
{
    return safe ? ColorRef(Rgb(ViewColours::kBlue)) : ColorRef(QColor(0x00, 0x80, 0x00));
}

std::vector<TLegendEntry> ErrorsLegend(bool safe)
{
    // These entries carry key -1, not a TStandardLook. Their colours are turned back through
    // PixColor from the same values the boxes use.
    return {
        {PixColor(ErrorsGtColour(safe)), TBoxLook::Thin, 1, QStringLiteral("GT box"), -1},
        {PixColor(ErrorsEColour(safe)), TBoxLook::Thin, 1, QStringLiteral("E box"), -1},
        {Qt::white, TBoxLook::Thin, 1, QStringLiteral("clicked row"), -1},
    };
}

void SetBoxMask(TOverlayBox* box, const orvoRle& mask)
{
    const orvoRleBox extent = orvo_rle_box(mask);
    // Nothing is set when the mask has no pixel or no rows. The image covers only the extent: x1
    // to x2 wide and y1 to y2 high.
    if (extent.empty() || mask.height == 0) return;
    const int width = static_cast<int>(extent.x2 - extent.x1), height = static_cast<int>(extent.y2 - extent.y1);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return; // too large to hold: the outline alone
    image.fill(Qt::transparent);
    QColor fill = box->color;
    fill.setAlpha(kMaskAlpha);
    // The image format is premultiplied, so the pixel value must be premultiplied as well.
    const QRgb pixel = qPremultiply(fill.rgba());
    // Runs go down the columns, the first one of unset pixels.
    uint64_t at = 0;
    bool set = false;
    for (const uint32_t run : mask.counts) {
        if (set) {
            for (uint64_t p = at; p < at + run; ++p) {
                const auto x = static_cast<int>(p / mask.height - extent.x1);
                const auto y = static_cast<int>(p % mask.height - extent.y1);
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] = pixel;
            }
        }
        at += run;
        // Runs alternate between unset and set, starting unset, so only the odd-indexed runs are
        // painted.
        set = !set;
    }
    box->mask = std::move(image);
    // mask_rect places the image at the extent's corner, in frame pixels.
    box->mask_rect = QRectF(extent.x1, extent.y1, width, height);
}
