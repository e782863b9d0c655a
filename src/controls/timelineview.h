// TTimelineView: tracks as rows of a timeline (see timeline_data.h), time
// running left to right under an axis, the current time as a cursor. It
// zooms and pans in time (Ctrl+wheel zooms about the mouse, Shift+wheel and
// the horizontal scroll bar pan, a drag pans both ways) and scrolls rows with
// the wheel, and it paints only the rows and the time in view, so that
// thousands of tracks over tens of thousands of frames stay quick. A click
// reports the row and the time under the mouse.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "controls/timeline_data.h"

class TTimelineView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TTimelineView(QWidget* parent = nullptr);

    // The rows in `order` (indices into data->rows); an empty order shows
    // every row in the data's order.
    void SetData(std::shared_ptr<const TTimelineData> data, std::vector<uint32_t> order = {});
    void SetOrder(std::vector<uint32_t> order);
    const TTimelineData* Data() const { return data_.get(); }
    int RowCount() const;
    // The data row shown at a place of the order.
    uint32_t RowAt(int place) const;

    // The time in view: `count` indices from `first`, kept within the data.
    void SetTimeWindow(int first, int count);
    int WindowFirst() const { return first_; }
    int WindowCount() const { return count_; }
    // The whole length in view.
    void Fit();
    // Zooms by factor (below 1: in) about time index `at`.
    void ZoomAbout(double at, double factor);

    void SetCursor(int index);
    int Cursor() const { return cursor_; }
    // The highlighted row (a data row), -1 for none; shown scrolls it into view.
    void SetSelectedRow(int64_t row, bool show = true);
    int64_t SelectedRow() const { return selected_; }

    // The number a time index stands for (default: the index), by which the
    // axis is labelled; how the labels column names a row (default: its ID);
    // the tool tip of a row at a time.
    void SetTimeNumber(std::function<int64_t(int)> number) { time_number_ = std::move(number); }
    void SetRowText(std::function<QString(uint32_t)> text) { row_text_ = std::move(text); }
    void SetToolTipText(std::function<QString(uint32_t, int)> text) { tip_text_ = std::move(text); }

    // Widget coordinates (of the viewport) to time index and to place in the order.
    int TimeAt(int x) const;
    int PlaceAt(int y) const;
    // The column of time index `index` in the viewport.
    double XOf(double index) const;
    int LabelsWidth() const { return labels_width_; }
    static constexpr int kRowHeight = 14;
    static constexpr int kAxisHeight = 18;

    // Paints what is in view, axis and labels included, into a device of
    // `size` (a picture to save).
    void Render(QPainter& painter, QSize size) const;

signals:
    // A click on a row at a time.
    void clicked(uint32_t row, int index);
    // The user zoomed or panned.
    void timeWindowChanged(int first, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    void Paint(QPainter& painter, QSize size, int top) const;
    void PaintAxis(QPainter& painter, int width) const;
    void PaintRow(QPainter& painter, const TTimelineRow& row, int y, int width) const;
    void SetWindow(int first, int count, bool by_user);

    std::shared_ptr<const TTimelineData> data_;
    std::vector<uint32_t> order_;
    int first_ = 0, count_ = 1;
    int cursor_ = -1;
    int64_t selected_ = -1;
    int labels_width_ = 64;
    std::function<int64_t(int)> time_number_;
    std::function<QString(uint32_t)> row_text_;
    std::function<QString(uint32_t, int)> tip_text_;
    QPoint press_;
    int press_first_ = 0, press_scroll_ = 0;
    bool pressed_ = false, dragged_ = false;
    bool updating_bars_ = false;
};

// A step between axis labels of at least `min_step` indices: 1, 2 or 5 times
// a power of ten.
int NiceStep(double min_step);
