// The compression dialog of the video classes, asked through the UI
// services: the encoders become the chooser's entries, its answer the
// compression options.
#pragma once

#include "platform/media/orvo_avi_encoders.h"

class TUiServices;

class TUiCompressionChooser : public orvoAviCompressionChooser {
public:
    explicit TUiCompressionChooser(TUiServices& ui) : ui_(ui) { }

    bool ChooseCompression(const std::vector<orvoAviEncoder>& encoders, unsigned choose,
        orvoAviCompressOptions* options) override;

private:
    TUiServices& ui_;
};
