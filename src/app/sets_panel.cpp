/*
 * Builds the sets panel and relays what the user does in it. The constructor creates the group
 * box, which holds the frame browser row, two labels and two six-column object grids. Beside it
 * goes a parameters column with the event type list and two threshold edits. Grid clicks, type
 * selection changes and threshold text changes are forwarded as the panel's signals.
 * InitObjectGrids writes the header row (row 0) and ShowObjects refills the grids for each frame,
 * so box rows start at row 1. Threshold texts are parsed only when asked, in a locale the caller
 * passes, and an event filter on both edits reports key presses and focus losses.
 */
#include "app/sets_panel.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "app/numbers_ui.h"
#include "platform/ui/orvo_string_grid.h"

namespace {

// Widths handed to FitColumns after every header write and every fill, one per column in header
// order: ID, Type, x0, y0, x1, y1.
const std::vector<int> kObjectColWidths = {20, 20, 33, 33, 33, 33};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A threshold's text as a number, or an error that names the field.
float Threshold(const QLocale& locale, const QLineEdit* edit, const char* field)
{
    // StrToFloat's std::invalid_argument is rethrown with the field name and the text, for example
    // "Coverage threshold: 'abc' is not a number"; other exception types pass through unchanged.
    try {
        return StrToFloat(locale, edit->text());
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument(
            std::string(field) + ": '" + edit->text().toStdString() + "' is not a number");
    }
}

} // namespace

// Built from the locale's decimal point so that StrToFloat in the same locale parses it back; with
// a comma separator this gives "0,33". SetDefaultThresholds compares edit texts against this to
// tell an untouched default from a value the user typed.
QString DefaultCoverageText(const QLocale& locale)
{
    return QStringLiteral("0") + locale.decimalPoint() + QStringLiteral("33");
}

QString DefaultOcclusionText(const QLocale& locale)
{
    // Built the same way as the coverage default, so a comma locale gives "0,1".
    return QStringLiteral("0") + locale.decimalPoint() + QStringLiteral("1");
}

TSetsPanel::TSetsPanel(QWidget* parent, QWidget* browser_row) : QObject(parent)
{
    gb_objects = new QGroupBox(QStringLiteral("Ground Truth and Estimated data"), parent);
    gb_objects->setObjectName(QStringLiteral("gb_objects"));
    // Reparenting makes the group box own the browser row; the layout below then puts it across
    // both columns of row 0.
    browser_row->setParent(gb_objects);
    lbl_objects_gt = MakeLabel(gb_objects, "lbl_objects_gt", QStringLiteral("Ground Truth Objects"));
    lbl_objects_e = MakeLabel(gb_objects, "lbl_objects_e", QStringLiteral("Estimated Objects"));
    // Both grids are configured identically. The six columns match the headers that InitObjectGrid
    // writes, and row selection makes a click pick a whole box row.
    const auto object_grid = [&](const char* name) {
        auto* grid = new TStringGrid(gb_objects);
        grid->setObjectName(QLatin1String(name));
        grid->SetColCount(6);
        grid->SetFixedCols(0);
        grid->SetDefaultColWidth(37);
        grid->SetDefaultRowHeight(15);
        grid->SetRowSelect(true);
        grid->setMinimumSize(120, 80);
        return grid;
    };
    sg_objects_data_gt = object_grid("sg_objects_data_gt");
    sg_objects_data_e = object_grid("sg_objects_data_e");
    auto* objects = new QGridLayout(gb_objects);
    objects->setContentsMargins(4, 4, 4, 4);
    objects->setHorizontalSpacing(4);
    objects->setVerticalSpacing(2);
    // The GT widgets go on the left and the E widgets on the right. Only row 2, the grids, takes
    // extra height.
    objects->addWidget(browser_row, 0, 0, 1, 2);
    objects->addWidget(lbl_objects_gt, 1, 0);
    objects->addWidget(lbl_objects_e, 1, 1);
    objects->addWidget(sg_objects_data_gt, 2, 0);
    objects->addWidget(sg_objects_data_e, 2, 1);
    objects->setRowStretch(2, 1);

    // The parameters column is a sibling of the group box under the same parent, so the window can
    // lay the two out separately.
    params_ = new QWidget(parent);
    params_->setObjectName(QStringLiteral("parameters_column"));
    // Narrow as designed (67 pixels), wide enough for its labels.
    params_->setMaximumWidth(110);
    lbl_types = MakeLabel(params_, "lbl_types", QStringLiteral("Event types"));
    lb_types = new QListWidget(params_);
    lb_types->setObjectName(QStringLiteral("lb_types"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    lb_types->setFont(arial);
    // Several types can be selected at once. The entries are kept sorted by their text, so list
    // order, which SelectedTypes returns, need not follow the order of gt.types.
    lb_types->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lb_types->setSortingEnabled(true);
    lb_types->setMinimumSize(67, 60);
    lbl_types->setBuddy(lb_types);
    auto* column = new QVBoxLayout(params_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(lbl_types);
    column->addWidget(lb_types, 1);
    // Each call appends a label and its edit below the type list, after a 6-pixel gap. The label's
    // buddy is the edit, so the label's mnemonic moves the focus to it.
    const auto edit = [&](const char* name, const char* label_name, const QString& label) {
        auto* e = new QLineEdit(params_);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(67);
        QLabel* l = MakeLabel(params_, label_name, label);
        l->setBuddy(e);
        column->addSpacing(6);
        column->addWidget(l);
        column->addWidget(e);
        return e;
    };
    lbl_ed_thresh_C = edit("lbl_ed_thresh_C", "lbl_ed_thresh_C_EditLabel", QStringLiteral("Coverage th."));
    lbl_ed_thresh_occlusion =
        edit("lbl_ed_thresh_occlusion", "lbl_ed_thresh_occlusion_EditLabel", QStringLiteral("Occlusion th."));

    connect(sg_objects_data_gt, &TStringGrid::Clicked, this, &TSetsPanel::gtObjectClicked);
    connect(sg_objects_data_e, &TStringGrid::Clicked, this, &TSetsPanel::eObjectClicked);
    connect(lb_types, &QListWidget::itemSelectionChanged, this, &TSetsPanel::typesChanged);
    // The filter lets eventFilter see key presses and focus losses in the edits. textChanged also
    // fires for setText unless the edit's signals are blocked, which SetDefaultThresholds does
    // when quiet.
    for (QLineEdit* e : {lbl_ed_thresh_C, lbl_ed_thresh_occlusion}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TSetsPanel::thresholdEdited);
    }
}

void TSetsPanel::InitObjectGrids()
{
    InitObjectGrid(sg_objects_data_gt);
    InitObjectGrid(sg_objects_data_e);
}

void TSetsPanel::ShowObjects(const orvoEventSelection* gt, const orvoEventSelection* e)
{
    FillObjectGrid(sg_objects_data_gt, gt);
    FillObjectGrid(sg_objects_data_e, e);
}

int TSetsPanel::SelectedObjectRow(bool gt) const
{
    // A negative SelectionTop is clamped to 0, the header row, which stands for no box row.
    return std::max(ObjectGrid(gt)->SelectionTop(), 0);
}

std::optional<TSetsPanel::TCorners> TSetsPanel::SelectedObjectBox(bool gt) const
{
    const TStringGrid* grid = ObjectGrid(gt);
    const int row = grid->SelectionTop();
    // Row 0 is the header and a negative row means no selection, so neither gives a box. Columns 2
    // to 5 hold the x0, y0, x1, y1 that FillObjectGrid wrote, parsed back with StrToInt.
    if (row <= 0) return std::nullopt;
    return TCorners{StrToInt(grid->Cells(2, row)), StrToInt(grid->Cells(3, row)), StrToInt(grid->Cells(4, row)),
        StrToInt(grid->Cells(5, row))};
}

void TSetsPanel::SelectObjectRow(bool gt, int row)
{
    ObjectGrid(gt)->SetRow(row);
}

void TSetsPanel::InitObjectGrid(TStringGrid* grid)
{
    grid->SetFixedRows(1);
    // The last column shows y1.
    const char* headers[] = {"ID", "Type", "x0", "y0", "x1", "y1"};
    for (int c = 0; c < 6; ++c)
        grid->SetCells(c, 0, QLatin1String(headers[c]));
    grid->FitColumns(kObjectColWidths);
}

void TSetsPanel::FillObjectGrid(TStringGrid* grid, const orvoEventSelection* selection)
{
    // A null selection counts as empty, which leaves only the header row.
    const int n = selection ? static_cast<int>(selection->count()) : 0;
    grid->SetRowCount(n + 1);
    // The header is made a fixed row again only when at least one box row follows it.
    if (n > 0) grid->SetFixedRows(1);
    for (int i = 0; i < n; ++i) {
        // Event i goes to row i + 1; for example, the third event (i = 2) fills row 3.
        const _orvoEvent& e = *selection->events[static_cast<size_t>(i)];
        grid->SetCells(0, i + 1, UIntToStr(e.id));
        grid->SetCells(1, i + 1, UIntToStr(e.type));
        grid->SetCells(2, i + 1, IntToStr(e.x0));
        grid->SetCells(3, i + 1, IntToStr(e.y0));
        grid->SetCells(4, i + 1, IntToStr(e.x1));
        grid->SetCells(5, i + 1, IntToStr(e.y1));
    }
    grid->FitColumns(kObjectColWidths);
}

void TSetsPanel::FillTypeList(const orvoEventSet& gt, std::span<const char* const> names)
{
    // Blocking the list's signals keeps clear and selectAll from emitting itemSelectionChanged, so
    // no typesChanged reaches the window while the list is rebuilt.
    const QSignalBlocker quiet(lb_types);
    lb_types->clear();
    for (int32_t type : gt.types) {
        QString text = UIntToStr(type);
        // Only a type inside the names span gets a name. With four names, type 3 shows "3 "
        // followed by names[3], while type 7 or a negative type shows only its number.
        if (type >= 0 && static_cast<size_t>(type) < names.size())
            text += QLatin1Char(' ') + QLatin1String(names[static_cast<size_t>(type)]);
        auto* item = new QListWidgetItem(text);
        // The numeric type is stored on the item so that SelectedTypes reads it back without
        // parsing the text.
        item->setData(Qt::UserRole, type);
        item->setToolTip(text);
        item->setSizeHint(QSize(0, 14));
        lb_types->addItem(item);
    }
    // Every type starts selected, so by default every type is evaluated.
    lb_types->selectAll();
}

std::vector<int32_t> TSetsPanel::SelectedTypes() const
{
    std::vector<int32_t> types;
    for (int i = 0; i < lb_types->count(); ++i)
        if (lb_types->item(i)->isSelected()) types.push_back(lb_types->item(i)->data(Qt::UserRole).toInt());
    return types;
}

float TSetsPanel::Coverage(const QLocale& locale) const
{
    return Threshold(locale, lbl_ed_thresh_C, "Coverage threshold");
}

float TSetsPanel::Occlusion(const QLocale& locale) const
{
    return Threshold(locale, lbl_ed_thresh_occlusion, "Occlusion threshold");
}

void TSetsPanel::SetDefaultThresholds(const QLocale& old_locale, const QLocale& locale, bool quiet)
{
    // A QSignalBlocker on nullptr blocks nothing, so textChanged, and with it thresholdEdited, is
    // blocked only when quiet.
    const QSignalBlocker quiet_c(quiet ? lbl_ed_thresh_C : nullptr),
        quiet_o(quiet ? lbl_ed_thresh_occlusion : nullptr);
    // A text is replaced only when it is empty or still the old locale's default. For example,
    // moving from a '.' locale to a ',' locale turns "0.33" into "0,33", while a typed "0.5" stays
    // as it is.
    if (lbl_ed_thresh_C->text().isEmpty() || lbl_ed_thresh_C->text() == DefaultCoverageText(old_locale))
        lbl_ed_thresh_C->setText(DefaultCoverageText(locale));
    if (lbl_ed_thresh_occlusion->text().isEmpty() ||
        lbl_ed_thresh_occlusion->text() == DefaultOcclusionText(old_locale))
        lbl_ed_thresh_occlusion->setText(DefaultOcclusionText(locale));
}

bool TSetsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two threshold edits are handled here; events for any other watched object go
    // straight to the base class.
    if (watched == lbl_ed_thresh_C || watched == lbl_ed_thresh_occlusion) {
        if (event->type() == QEvent::KeyPress) {
            // Every key press is reported before the edit itself handles the key.
            emit thresholdKey(static_cast<QKeyEvent*>(event)->key());
        } else if (event->type() == QEvent::FocusOut) {
            // A focus loss caused by switching windows, opening a popup or using the menu bar does
            // not count as leaving the edit.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason)
                emit thresholdLeft();
        }
    }
    // The base filter returns false, so the edit still receives every event, including the ones
    // reported above.
    return QObject::eventFilter(watched, event);
}
