// The dialog and message services that the forms receive instead of calling
// dialogs themselves, so that every command can be driven with scripted answers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One encoder offered by the video compression chooser.
struct TVideoEncoderEntry {
    QString fourcc; // the tag written into the file ("" for full frames)
    QString description;
    bool lossless = false; // the quality does not apply
};

// The settings of the video compression chooser, in and out.
struct TVideoCompressionChoice {
    int encoder = 0; // index into the offered entries
    int quality = 7500; // 0 ... 10000
    int key_frame_every = 0; // 0: the encoder's own interval
    int kilobytes_per_second = 0; // 0: the quality decides
};

// Filters are written as the framework writes them, "TXT|*.txt|XML|*.xml":
// description and pattern alternate; several patterns of one entry are
// separated by ";". Filter indexes are 1-based.
class TUiServices {
public:
    virtual ~TUiServices() = default;

    // True with *file (and *filter_index) set when the user confirms a file.
    virtual bool OpenFile(const QString& title, const QString& filter, int* filter_index, QString* file) = 0;
    virtual bool SaveFile(const QString& title, const QString& filter, int* filter_index, QString* file) = 0;
    // True with *value set to the answer when the user confirms; *value holds the
    // default on entry.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString* value) = 0;
    // A message box with one OK button.
    virtual void ShowMessage(const QString& caption, const QString& text) = 0;
    // The error box for an exception that left an event handler.
    virtual void ShowException(const QString& message) = 0;
    // The compression dialog of a video being written: the user picks one of
    // `encoders` and, where allowed, a key-frame interval and a data rate.
    // *choice holds the initial settings on entry. False: cancelled.
    virtual bool ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
        bool choose_data_rate, TVideoCompressionChoice* choice) = 0;
};

// One entry of a framework filter.
struct TFileFilterEntry {
    QString description;
    QStringList patterns;
};

// Splits "TXT|*.txt|XML|*.xml" into its entries; a trailing description
// without a pattern gets "*".
QList<TFileFilterEntry> ParseFileFilter(const QString& filter);
// The same filter in Qt's "TXT (*.txt);;XML (*.xml)" form.
QString QtFileFilter(const QString& filter);
