// The frame browser: the frame at the track bar's position in the object
// grids, the F-measure table and the frame errors.
#include "app/mainform.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "app/numbers_ui.h"
#include "app/shown_results.h"
#include "platform/ui/orvo_string_grid.h"
#include "platform/ui/orvo_ui_services.h"

void TFormMain::SetFrameLabel()
{
    const orvoEventSet& gt = EvalContext->gt;
    if (orvo_event_set_is_empty(&gt) || gt.frames.empty()) {
        lbl__frame_act->setText(QStringLiteral("Frame 0 / 0"));
        return;
    }
    // The track bar and the context follow the GT frame list after every
    // completed set command; the bounds only guard a command that stopped.
    const size_t count = gt.frames.size();
    const size_t position = std::min(static_cast<size_t>(std::max(tb_frame->value(), 0)), count - 1);
    size_t last = EvalContext->frame_count() > 0 ? EvalContext->frame_count() - 1 : count - 1;
    if (last >= count) last = count - 1;
    lbl__frame_act->setText(
        QStringLiteral("Frame %1 / %2").arg(UIntToStr(gt.frames[position]), UIntToStr(gt.frames[last])));
}

void TFormMain::DisplayFrameInfo()
{
    const QString error = QStringLiteral("Error");
    if (orvo_event_set_is_empty(&EvalContext->gt)) {
        lbl__frame_act->setText(QStringLiteral("Frame 0 / 0"));
        ui_.ShowMessage(error, QStringLiteral("No data in GT set. Load them first."));
        return;
    }
    SetFrameLabel();
    if (orvo_event_set_is_empty(&EvalContext->e))
        ui_.ShowMessage(error, QStringLiteral("No data in E set. Load them first."));
    else if (params_changed)
        ui_.ShowMessage(
            error, QStringLiteral("Evaluation parameters have changed. Evaluate the sequence again."));
    else if (evaluated)
        ShowFrame(EvalContext.get(), tb_frame->value());
    else
        ui_.ShowMessage(error, QStringLiteral("Evaluate the sequence first."));
}

void TFormMain::ShowFrame(orvoEventsEval* context, int index)
{
    if (!context || index < 0 || static_cast<uint32_t>(index) >= context->frame_count()) {
        ClearFrameView();
        return;
    }
    const auto position = static_cast<size_t>(index);
    const orvoFrameEval& record = context->frames[position];
    SetFrameLabel();
    FillObjectGrid(sg_objects_data_gt, &record.gt);
    FillObjectGrid(sg_objects_data_e, &record.e);
    DrawFrameBoxes(&record);
    FillFmeasureTable(position, record);
    FillFrameErrors(record);
    ShowVideoFrame(&record);
    UpdateErrorGraphs(index);
    SetStatusText(QStringLiteral("Frame Evaluation done."));
}

void TFormMain::ClearFrameView()
{
    FillObjectGrid(sg_objects_data_gt, nullptr);
    FillObjectGrid(sg_objects_data_e, nullptr);
    DrawFrameBoxes(nullptr);
    for (TStringGrid* g : {IDmap_sg, Fmeas_sg}) {
        g->SetColCount(1);
        g->SetRowCount(1);
        g->ClearCells();
    }
    ResetErrorGraphs();
}

namespace {

const int kObjectColWidths[] = {20, 20, 33, 33, 33, 33};

// The ID and type columns take the width their texts need (an ID may have ten
// digits), never less than designed.
void FitObjectIdColumns(TStringGrid* grid)
{
    for (int c : {0, 1})
        grid->FitColWidth(c, kObjectColWidths[c]);
}

} // namespace

void TFormMain::InitObjectGrid(TStringGrid* grid)
{
    grid->SetFixedRows(1);
    const char* headers[] = {"ID", "Type", "x0", "y0", "x1", "y2"};
    for (int c = 0; c < 6; ++c) {
        grid->SetCells(c, 0, QLatin1String(headers[c]));
        grid->SetColWidths(c, kObjectColWidths[c]);
    }
    FitObjectIdColumns(grid);
}

void TFormMain::FillObjectGrid(TStringGrid* grid, const orvoEventSelection* selection)
{
    const int n = selection ? static_cast<int>(selection->count()) : 0;
    grid->SetRowCount(n + 1);
    if (n > 0) grid->SetFixedRows(1);
    for (int i = 0; i < n; ++i) {
        const _orvoEvent& e = *selection->events[static_cast<size_t>(i)];
        grid->SetCells(0, i + 1, UIntToStr(e.id));
        grid->SetCells(1, i + 1, UIntToStr(e.type));
        grid->SetCells(2, i + 1, IntToStr(e.x0));
        grid->SetCells(3, i + 1, IntToStr(e.y0));
        grid->SetCells(4, i + 1, IntToStr(e.x1));
        grid->SetCells(5, i + 1, IntToStr(e.y1));
    }
    FitObjectIdColumns(grid);
}

void TFormMain::FillFmeasureTable(size_t index, const orvoFrameEval& record)
{
    const std::shared_ptr<TShownResults> live = LiveResults();
    live->SetShownFrame(index);
    const std::shared_ptr<const TShownResults> results = live;
    const int gt_boxes = static_cast<int>(record.gt.count());
    const int e_boxes = static_cast<int>(record.e.count());
    Fmeas_sg->SetColCount(gt_boxes + 1);
    if (gt_boxes > 0) Fmeas_sg->SetFixedCols(1);
    Fmeas_sg->SetRowCount(e_boxes + 1);
    if (e_boxes > 0) Fmeas_sg->SetFixedRows(1);
    const QLocale locale = locale_;
    Fmeas_sg->SetCellProvider([results, index, locale](int col, int row) -> QString {
        const auto* matrix = results->frame_fmeasure(index);
        if (!matrix || (row == 0 && col == 0)) return {};
        // Row 0 and column 0 hold the IDs of the frame's GT and E boxes.
        const auto gt_box = static_cast<uint32_t>(col - 1), e_box = static_cast<uint32_t>(row - 1);
        if (row == 0) return gt_box < matrix->gt_count() ? IntToStr(matrix->gt_ids[gt_box]) : QString();
        if (col == 0) return e_box < matrix->e_count() ? IntToStr(matrix->e_ids[e_box]) : QString();
        if (e_box >= matrix->e_count() || gt_box >= matrix->gt_count()) return {};
        return FormatFloat(locale, matrix->at(e_box, gt_box), 4);
    });
}

void TFormMain::InitFrameErrorsGrid()
{
    InitErrorsGrid(frame_errors_sg, {"FP", "FN", "MT", "MO", "CD", "FIT", "FIO"});
}

void TFormMain::FillFrameErrors(const orvoFrameEval& record)
{
    const uint32_t gt_boxes = record.gt.count();
    const float w = gt_boxes > 0 ? 1.0f / static_cast<float>(gt_boxes) : 1.0f;
    const int32_t counts[] = {record.fp, record.fn, record.mt, record.mo, record.cd, record.fit, record.fio};
    for (int r = 1; r <= 7; ++r) {
        frame_errors_sg->SetCells(1, r, IntToStr(counts[r - 1]));
        frame_errors_sg->SetCells(2, r, FormatFloat(locale_, static_cast<float>(counts[r - 1]) * w, 6));
    }
}
