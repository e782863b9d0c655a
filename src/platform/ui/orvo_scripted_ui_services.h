// UI services that answer from a script, for driving forms headless. Every
// question is recorded; a question that the script did not foresee (or foresaw
// as another kind) is reported through the failure callback, which tests point
// at their framework. Without one it aborts, so nothing goes unnoticed.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/ui/orvo_ui_services.h"

class TScriptedUiServices : public TUiServices {
public:
    enum class Kind { Open, Save, Folder, Text, Choice, Compression, AudioCompression };

    // An answer in the script; `confirmed` false stands for Cancel.
    struct Answer {
        Kind kind;
        bool confirmed;
        QString text; // file or folder name, typed text, the choice taken, the encoder's tag or the
                      // audio format's name
        int filter_index = 1; // file answers only
        TVideoCompressionChoice compression; // compression answers only
        QString attributes = {}; // audio compression answers only; empty: any
    };

    // What a form asked or showed, in order.
    struct Request {
        QString what; // "open", "save", "folder", "text", "message", "choice", "exception",
                      // "compression", "audio compression"
        QString caption;
        QString text; // prompt, filter, message, the offered tags separated by ",", or the
                      // offered audio formats as "name: attributes" lines

        QString value; // default text or folder, filter index given on entry, or the choices
                       // offered, separated by "|"
    };

    void OpenAnswer(const QString& file, int filter_index = 1);
    void SaveAnswer(const QString& file, int filter_index = 1);
    void FolderAnswer(const QString& folder);
    void TextAnswer(const QString& text);
    // Takes the offered choice of that text.
    void ChoiceAnswer(const QString& choice);
    // Picks the offered encoder of that tag (case ignored); the settings the
    // chooser does not allow are left as they came.
    void CompressionAnswer(
        const QString& fourcc, int key_frame_every = 0, int kilobytes_per_second = 0, int quality = 7500);
    // Picks the first offered audio format of that name (case ignored) and,
    // when given, those attributes.
    void AudioCompressionAnswer(const QString& name, const QString& attributes = QString());
    void Cancel(Kind kind);

    void SetFailureHandler(std::function<void(const QString&)> handler);

    const std::vector<Request>& Requests() const { return requests_; }
    QStringList Messages() const; // texts of message boxes, in order
    QStringList Exceptions() const; // texts of exception boxes, in order
    QStringList Questions() const; // texts of the questions with choices, in order
    void ClearRecord() { requests_.clear(); }
    size_t PendingAnswers() const { return answers_.size(); }

    bool OpenFile(const QString& title, const QString& filter, int* filter_index, QString* file) override;
    bool SaveFile(const QString& title, const QString& filter, int* filter_index, QString* file) override;
    bool ChooseFolder(const QString& title, QString* folder) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString* value) override;
    void ShowMessage(const QString& caption, const QString& text) override;
    int Choose(const QString& caption, const QString& text, const QStringList& choices) override;
    void ShowException(const QString& message) override;
    bool ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
        bool choose_data_rate, TVideoCompressionChoice* choice) override;
    bool ChooseAudioCompression(const QList<TAudioFormatEntry>& formats, int* choice) override;

private:
    std::optional<Answer> Take(Kind kind, const QString& question);
    void Fail(const QString& why);
    bool AnswerFile(Kind kind, const QString& title, const QString& filter, int* filter_index, QString* file);

    std::deque<Answer> answers_;
    std::vector<Request> requests_;
    std::function<void(const QString&)> failure_;
};
