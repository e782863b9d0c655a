// The sets and their object tables: the group "Ground Truth and Estimated
// data" with the boxes of the frame shown in two grids (the frame browser's
// label and track bar in its top row), and beside it the event types of the
// Ground Truth set and the two thresholds that, with the type selection, make
// the evaluation's parameters.
#pragma once

#include <QGroupBox>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "events/orvo_event_set.h"

class QLabel;
class QLineEdit;
class QListWidget;
class TStringGrid;

class TSetsPanel : public QObject {
    Q_OBJECT

public:
    // browser_row: the frame browser's controls, placed over the grids.
    TSetsPanel(QWidget* parent, QWidget* browser_row);

    // The two parts as the window lays them out.
    QGroupBox* ObjectsBox() const { return gb_objects; }
    QWidget* ParametersColumn() const { return params_; }

    // Both grids: six columns "ID", "Type", "x0", "y0", "x1", "y1" and no box rows.
    void InitObjectGrids();
    // One row per box of each selection (none: no box rows); every column as
    // wide as its widest text.
    void ShowObjects(const orvoEventSelection* gt, const orvoEventSelection* e);
    // The box row (1 for the first box) selected in the GT or E grid; 0 when none is.
    int SelectedObjectRow(bool gt) const;
    // The corners the selected row of the GT or E grid shows, if a box row is selected.
    struct TCorners {
        int x0, y0, x1, y1;
    };
    std::optional<TCorners> SelectedObjectBox(bool gt) const;
    void SelectObjectRow(bool gt, int row);

    // The type list from the GT set's types, every one selected; no
    // selection event. names[type], where given, follows the type's number
    // ("3 Pedestrian": a KITTI or BDD100K class).
    void FillTypeList(const orvoEventSet& gt, std::span<const char* const> names = {});
    // The selected types, in list order.
    std::vector<int32_t> SelectedTypes() const;

    // The thresholds in the locale; each throws std::invalid_argument naming
    // its field when its text is not a number.
    float Coverage(const QLocale& locale) const;
    float Occlusion(const QLocale& locale) const;
    // The default texts "0,33" and "0,1" with the locale's decimal separator;
    // texts that still hold the old locale's defaults follow. Quiet: no
    // thresholdEdited.
    void SetDefaultThresholds(const QLocale& old_locale, const QLocale& locale, bool quiet = false);

signals:
    void gtObjectClicked();
    void eObjectClicked();
    void typesChanged();
    // A threshold's text changed; a key pressed in a threshold edit; the
    // focus left one for another control of the window (not for a menu, a
    // dialog or another window).
    void thresholdEdited();
    void thresholdKey(int key);
    void thresholdLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStringGrid* ObjectGrid(bool gt) const { return gt ? sg_objects_data_gt : sg_objects_data_e; }
    void InitObjectGrid(TStringGrid* grid);
    void FillObjectGrid(TStringGrid* grid, const orvoEventSelection* selection);

    QGroupBox* gb_objects;
    QLabel* lbl_objects_gt;
    QLabel* lbl_objects_e;
    TStringGrid* sg_objects_data_gt;
    TStringGrid* sg_objects_data_e;
    QLabel* lbl_types;
    QListWidget* lb_types;
    QLineEdit* lbl_ed_thresh_C;
    QLineEdit* lbl_ed_thresh_occlusion;
    QWidget* params_;
};

// The default threshold texts in a locale.
QString DefaultCoverageText(const QLocale& locale);
QString DefaultOcclusionText(const QLocale& locale);
