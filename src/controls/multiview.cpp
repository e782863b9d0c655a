/*
 * Lays out nine fixed panes, each an exclusive title button over a sunken bevel, and tracks which
 * pane is active. Panes sit in a 3 x 3 array in row-by-row order, and each pane's index is row *
 * 10 + column. TMultiView::ResizeFunc sizes the grid cells, or the whole view when zoomed. It
 * shows or hides each pane and calls Place, which sets the button and bevel and then Fit. Fit
 * computes the control's area at the pane's aspect ratio and, with Resize on, moves the control
 * there; the control may belong to the view's parent. A click is undone first, then offered
 * through activeChanging, and pressed again only if allowed.
 */
#include "controls/multiview.h"

#include <QButtonGroup>
#include <QFrame>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>

#include "base/orvo_numbers.h"

namespace {

// Row and column of pane slot k (0 ... 8), 1-based.
int RowOf(int k)
{
    // Example: slot 5 is row 2, column 3, so its pane index is 23.
    return k / 3 + 1;
}
int ColOf(int k)
{
    return k % 3 + 1;
}

} // namespace

// ---------------------------------------------------------------------------
// One pane

TMultiViewClient::TMultiViewClient(TMultiView* view, int index)
    : QObject(view), FView(view), FIndex(index), FButton(new QToolButton(view)), FBevel(new QFrame(view))
{
    FButton->setCheckable(true);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setObjectName(QStringLiteral("Client%1_button").arg(index));
    FBevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    FBevel->setObjectName(QStringLiteral("Client%1_bevel").arg(index));
}

QString TMultiViewClient::Caption() const
{
    return FButton->text();
}

void TMultiViewClient::SetCaption(const QString& caption)
{
    FButton->setText(caption);
    emit changed();
}

void TMultiViewClient::SetControl(QWidget* control)
{
    FControl = control;
    Fit();
    emit changed();
}

void TMultiViewClient::SetRatio(float ratio)
{
    FRatio = ratio;
    Fit();
    emit changed();
}

void TMultiViewClient::SetResize(bool on)
{
    FResize = on;
    Fit();
}

void TMultiViewClient::SetVisible(bool on)
{
    FVisible = on;
    // Showing again reruns the whole layout, since only ResizeFunc knows whether the pane lies in
    // the grid and is not zoomed out of sight.
    if (on)
        FView->ResizeFunc();
    else
        Show(false);
}

void TMultiViewClient::Place(int x, int y, int w, int h)
{
    // The button takes a strip ButtonHeight tall across the top; the bevel gets the rest of the
    // cell less one pixel.
    FButton->setGeometry(x, y, std::max(w, 0), ButtonHeight);
    FBevelRect = QRect(x, y + ButtonHeight, w, h - ButtonHeight - 1);
    FBevel->setGeometry(FBevelRect.left(), FBevelRect.top(), std::max(FBevelRect.width(), 0),
        std::max(FBevelRect.height(), 0));
    Fit();
}

void TMultiViewClient::Fit()
{
    // The control goes inside the bevel's one-pixel frame.
    int left = FBevelRect.left() + 1;
    int top = FBevelRect.top() + 1;
    int width = FBevelRect.width() - 2;
    int height = FBevelRect.height() - 2;
    // A ratio of 0 or less, -1 by default, lets the control fill the bevel. Example: 300 x 150 at
    // ratio 1.5 fails the test (150 is not above 200), so the width becomes 225 and the control is
    // centred 37 pixels in.
    if (FRatio > 0) {
        if (static_cast<double>(height) > static_cast<double>(width) / FRatio) {
            const int fitted = orvo_real_to_int(static_cast<double>(width) / FRatio);
            top += (height - fitted) / 2;
            height = fitted;
        } else {
            const int fitted = orvo_real_to_int(static_cast<double>(FRatio) * height);
            left += (width - fitted) / 2;
            width = fitted;
        }
    }
    FArea = QRect(left, top, width, height);
    if (!FResize || !FControl) return;
    // The control normally lives beside the view, on the view's parent.
    const QPoint at = FControl->parentWidget() == FView ? FArea.topLeft() : FView->pos() + FArea.topLeft();
    FControl->setGeometry(at.x(), at.y(), std::max(width, 0), std::max(height, 0));
    // A control given to a hidden pane, or when Resize comes on, must not stay in sight.
    FControl->setVisible(FShown);
}

void TMultiViewClient::Show(bool shown)
{
    FShown = shown;
    FButton->setVisible(shown);
    FBevel->setVisible(shown);
    if (FResize && FControl) FControl->setVisible(shown);
}

// ---------------------------------------------------------------------------
// The view

TMultiView::TMultiView(QWidget* parent) : QWidget(parent), FGroup(new QButtonGroup(this))
{
    FGroup->setExclusive(true);
    for (int k = 0; k < 9; ++k) {
        // Slot k gets index row * 10 + column, so FClients runs 11, 12, 13, 21 and so on to 33.
        auto* client = new TMultiViewClient(this, RowOf(k) * 10 + ColOf(k));
        FClients[k] = client;
        FGroup->addButton(client->Button());
        connect(client->Button(), &QToolButton::clicked, this, &TMultiView::ButtonClick);
    }
    // A button is pressed before SetActiveClient so that GetActiveClient always finds one down.
    FClients[0]->Button()->setChecked(true);
    SetActiveClient(11);
    // Gives the panes their first layout and visibility.
    ResizeFunc();
}

TMultiViewClient* TMultiView::Client(int index) const
{
    const int row = index / 10;
    const int col = index % 10;
    // Example: 40 has row 4 and 10 has column 0, so both give null.
    if (index < 0 || row < 1 || row > MaxRowCount || col < 1 || col > MaxColCount) return nullptr;
    return FClients[(row - 1) * 3 + (col - 1)];
}

int TMultiView::GetActiveClient() const
{
    for (TMultiViewClient* client : FClients)
        if (client->Button()->isChecked()) return client->Index();
    qWarning("TMultiView: no pane's button is down; pane 11 taken as active");
    return 11;
}

void TMultiView::SetActiveClient(int active)
{
    // Example: 33 with a 2 x 2 grid becomes 22.
    const int col = std::min(active % 10, FColCount);
    const int row = std::min(active / 10, FRowCount);
    if (TMultiViewClient* client = active >= 0 ? Client(row * 10 + col) : nullptr)
        client->Button()->setChecked(true);
    if (FZoomed) {
        // When zoomed, only the active pane is shown, so a new active pane needs a new layout.
        ResizeFunc();
        Invalidate();
    }
    // FActive is read back from the buttons, so it matches what is pressed even when nothing was.
    FActive = GetActiveClient();
    emit activeChanged();
}

void TMultiView::ButtonClick()
{
    // The exclusive group has already moved the check to the clicked button, so this reads the
    // pane being asked for.
    const int wanted = GetActiveClient();
    // The click has already pressed the button: undo it until it is allowed.
    SetActiveClient(FActive);
    bool allow = true;
    emit activeChanging(wanted, allow);
    if (allow) SetActiveClient(wanted);
}

void TMultiView::SetGridCount(int& field, int count, int most)
{
    count = std::clamp(count, 1, most);
    // The same value changes nothing: no relayout and no activeChanged.
    if (count == field) return;
    field = count;
    // Pulls the active pane into the new grid before laying out.
    SetActiveClient(FActive);
    ResizeFunc();
    Invalidate();
}

void TMultiView::SetColCount(int count)
{
    SetGridCount(FColCount, count, MaxColCount);
}

void TMultiView::SetRowCount(int count)
{
    SetGridCount(FRowCount, count, MaxRowCount);
}

void TMultiView::SetZoomed(bool on)
{
    if (on == FZoomed) return;
    FZoomed = on;
    ResizeFunc();
    Invalidate();
}

void TMultiView::SetResizeClients(bool on)
{
    FResizeClients = on;
    for (TMultiViewClient* client : FClients)
        client->SetResize(on);
}

void TMultiView::ResizeFunc()
{
    // Fitted controls lie over the view, so it stays beneath its siblings.
    if (parentWidget()) lower();
    if (!FZoomed) {
        // Integer cells leave any remainder unused. Example: a width of 601 in 3 columns gives
        // 200-pixel cells.
        const int cellWidth = width() / FColCount;
        const int cellHeight = height() / FRowCount;
        for (int k = 0; k < 9; ++k) {
            TMultiViewClient* client = FClients[k];
            // Panes outside the grid are hidden but still placed below, so their control areas
            // stay up to date.
            client->Show(RowOf(k) <= FRowCount && ColOf(k) <= FColCount && client->Visible());
        }
        for (int k = 0; k < 9; ++k)
            FClients[k]->Place(
                (ColOf(k) - 1) * cellWidth, (RowOf(k) - 1) * cellHeight, cellWidth, cellHeight);
    } else {
        const int active = GetActiveClient();
        for (TMultiViewClient* client : FClients) {
            if (client->Index() == active) {
                client->Place(0, 0, width(), height());
                client->Show(client->Visible());
            } else {
                client->Show(false);
            }
        }
    }
    emit layoutChanged();
}

void TMultiView::Invalidate()
{
    update();
    for (TMultiViewClient* client : FClients)
        if (QWidget* control = client->Control(); control && control->isVisible()) control->update();
}

void TMultiView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeFunc();
}

void TMultiView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The controls live on the view's parent: they follow the view.
    for (TMultiViewClient* client : FClients)
        client->Fit();
}
