// Small helpers that place the controls of an entry panel: in lines from top
// to bottom, and in four columns across a fixed width.
#pragma once

class QWidget;

// Lines of controls: each line starts below the lowest control of the line
// before, `gap` pixels lower.
class TVerticalLayout {
public:
    explicit TVerticalLayout(int gap);

    void SetGap(int gap) { FGap = gap; }
    // The control's top becomes the line's top + dy. A null control is ignored.
    void AdjustControl(QWidget* control, int dy = 0);
    void NextLine() { FCurrent = FNext; }

    int Gap() const { return FGap; }
    int Current() const { return FCurrent; }
    int Next() const { return FNext; }

private:
    int FGap;
    int FCurrent;
    int FNext;
};

// Four columns across `width` pixels: a label, a field, a second label and a
// second field. The label columns are as wide as the widest label noted; the
// two field columns share the rest. Null controls are ignored.
class TFourColumnLayout {
public:
    TFourColumnLayout(int gap, int width);

    void NoteFirstWidth(const QWidget* control);
    void NoteThirdWidth(const QWidget* control);
    void AdjustFirst(QWidget* control) const;
    void AdjustSecond(QWidget* control) const;
    void AdjustThird(QWidget* control) const;
    void AdjustFourth(QWidget* control) const;

    int FirstWidth() const { return FFirst; }
    int ThirdWidth() const { return FThird; }

private:
    // What the two field columns share.
    int Spare() const { return FWidth - 3 * FGap - FFirst - FThird; }

    int FGap;
    int FWidth;
    int FFirst = 0;
    int FThird = 0;
};
