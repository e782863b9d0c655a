/*
 * Places controls by moving them directly. TVerticalLayout tracks the current line's top and the
 * lowest bottom seen. TFourColumnLayout needs every Note call before any Adjust call, since the
 * column positions depend on the widths noted.
 */
#include "controls/layouts.h"

#include <QWidget>
#include <algorithm>

TVerticalLayout::TVerticalLayout(int gap) : FGap(gap), FCurrent(gap), FNext(gap) { }

void TVerticalLayout::AdjustControl(QWidget* control, int dy)
{
    if (!control) return;
    control->move(control->x(), FCurrent + dy);
    // Example: gap 4 with bottoms at 30 and 42 gives FNext 46 for the next line.
    FNext = std::max(FNext, control->y() + control->height() + FGap);
}

TFourColumnLayout::TFourColumnLayout(int gap, int width) : FGap(gap), FWidth(width) { }

void TFourColumnLayout::NoteFirstWidth(const QWidget* control)
{
    if (control) FFirst = std::max(FFirst, control->width() + FGap);
}

void TFourColumnLayout::NoteThirdWidth(const QWidget* control)
{
    if (control) FThird = std::max(FThird, control->width() + FGap);
}

void TFourColumnLayout::AdjustFirst(QWidget* control) const
{
    if (control) control->move(FGap, control->y());
}

void TFourColumnLayout::AdjustSecond(QWidget* control) const
{
    if (control)
        control->setGeometry(FGap + FFirst, control->y(), std::max(Spare() / 2, 0), control->height());
}

void TFourColumnLayout::AdjustThird(QWidget* control) const
{
    if (control) control->move(2 * FGap + FFirst + Spare() / 2, control->y());
}

void TFourColumnLayout::AdjustFourth(QWidget* control) const
{
    if (!control) return;
    // Example: width 300, gap 5, first 60, third 40. Spare is 185, so the second column is 92 wide
    // at 65 and the third starts at 162. The fourth starts at 202 and is 95 wide.
    const int width = (FWidth - 2 * FGap - FFirst - FThird) / 2;
    control->setGeometry(
        2 * FGap + FFirst + Spare() / 2 + FThird, control->y(), std::max(width, 0), control->height());
}
