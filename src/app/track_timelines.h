// The track timelines: one row per GT track (or per tracker track), its
// matched stretches in the colour of the tracker ID that matched it, its
// misses as gaps, its ID switches and fragmentations marked, the frame shown
// as a cursor; rows sorted by ID switches, fragmentations, miss ratio or ID.
// Beside it the identification map's pairs that met.
#pragma once

#include <QGroupBox>
#include <functional>
#include <memory>

#include "app/frame_overlay.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class TIdPairsPanel;
class TStandardAnalysis;
class TTimelineView;

class TTimelinesPanel : public QGroupBox {
    Q_OBJECT

public:
    enum TSort { SortId, SortSwitches, SortFragmentations, SortMissRatio, SortLength };

    explicit TTimelinesPanel(QWidget* parent = nullptr);

    void SetAnalysis(std::shared_ptr<const TStandardAnalysis> analysis, const QString& why);
    void SetFrameNumber(std::function<int64_t(int)> number);
    // The rows of GT tracks (true) or of tracker tracks.
    void ShowSide(bool gt);
    bool ShowsGt() const;
    void SortBy(TSort sort);
    // The frame shown, as the cursor.
    void SetCurrent(int index);
    // The picked track's row, on its side; none: no row.
    void Pick(const TTrackPick& pick);
    void SetTimeWindow(int first, int count);

    TTimelineView* View() const { return view_; }
    TIdPairsPanel* Pairs() const { return pairs_; }
    // The rows in view as a picture.
    QSize PictureSize() const;
    void PaintPicture(QPainter& painter, QSize size) const;

    QComboBox* side_cb;
    QComboBox* sort_cb;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A click on a row: that track, at that frame index (-1: on its label).
    void trackClicked(bool gt, int32_t id, int index);
    void windowChanged(int first, int count);
    void exportRequested();

private:
    void Rebuild();
    QString TipText(uint32_t row, int index) const;

    std::shared_ptr<const TStandardAnalysis> analysis_;
    TTimelineView* view_;
    TIdPairsPanel* pairs_;
    QSplitter* split_;
    QPushButton* fit_bt_;
    QPushButton* export_bt_;
    class TElidedLabel* state_lbl_;
    std::function<int64_t(int)> frame_number_;
    TTrackPick pick_;
};
