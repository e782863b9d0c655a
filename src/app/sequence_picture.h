// The size of the sequence's pictures when no video shows them: the image size
// that a MOTChallenge sequence's seqinfo.ini gives, else the extent of all
// boxes, so that every box lies on the blank canvas.
#pragma once

#include <QSize>
#include <QString>

#include "eval/orvo_events_eval.h"
#include "session/orvo_set_files.h"

// imWidth and imHeight of the [Sequence] section of a seqinfo.ini; an invalid
// size when the file has none (or no sensible one).
QSize SeqinfoImageSize(const QString& path);

// The picture size for the sets of the context: the seqinfo.ini beside a
// MOTChallenge file of the Ground Truth (in its folder or the one above, as
// in seq/gt/gt.txt and seq/seqinfo.ini), else the extent of the boxes of
// both sets, at least `least`.
QSize SequencePictureSize(const orvoEventsEval& context, const orvoSetFiles& gt_files, QSize least);
