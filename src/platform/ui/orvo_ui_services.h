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

// One format offered by the audio format chooser.
struct TAudioFormatEntry {
    QString name; // "PCM", "MPEG Layer-3" ...
    QString attributes; // "48000 Hz, 16 bit, stereo", "128 kbit/s, 48000 Hz, stereo"
};

// Filters are written as the framework writes them, "TXT|*.txt|XML|*.xml":
// description and pattern alternate; several patterns of one entry are
// separated by ";". Filter indexes are 1-based.
class TUiServices {
public:
    virtual ~TUiServices() = default;

    // True with *file (and *filter_index) set when the user confirms a file.
    // On entry *file may name the folder (or a file in the folder) to start
    // in.
    virtual bool OpenFile(const QString& title, const QString& filter, int* filter_index, QString* file) = 0;
    virtual bool SaveFile(const QString& title, const QString& filter, int* filter_index, QString* file) = 0;
    // True with *folder set when the user confirms a folder; *folder holds
    // the folder to start in on entry (may be empty).
    virtual bool ChooseFolder(const QString& title, QString* folder) = 0;
    // True with *value set to the answer when the user confirms; *value holds the
    // default on entry.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString* value) = 0;
    // A message box with one OK button.
    virtual void ShowMessage(const QString& caption, const QString& text) = 0;
    // A question with one button per choice, the first the default: the
    // index of the choice taken, -1 when the box was closed without one.
    virtual int Choose(const QString& caption, const QString& text, const QStringList& choices) = 0;
    // The error box for an exception that left an event handler.
    virtual void ShowException(const QString& message) = 0;
    // The compression dialog of a video being written: the user picks one of
    // `encoders` and, where allowed, a key-frame interval and a data rate.
    // *choice holds the initial settings on entry. False: cancelled.
    virtual bool ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
        bool choose_data_rate, TVideoCompressionChoice* choice) = 0;
    // The format chooser of audio being written: the user picks one of
    // `formats` (all of the source's channel count). *choice holds the index
    // of the initial format on entry and of the chosen one on return. False:
    // cancelled.
    virtual bool ChooseAudioCompression(const QList<TAudioFormatEntry>& formats, int* choice) = 0;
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
