#pragma once

#include "platform/file_picker.h"

#include <QList>

#include <optional>
#include <stdexcept>

namespace testing_support {

// One file the scripted picker hands out. `size` stands in for a file of that size without
// making it (a 6 MB photo); by default it is the size of `bytes`.
struct ScriptedFile {
    QString name;
    QByteArray bytes{};
    std::optional<qint64> size{};
};

// The file picker as a test scripts it: each pick takes the next answer (none left: the user
// cancelled), remembers the request, and counts every read of a file's bytes.
class ScriptedFilePicker final : public platform::FilePicker {
public:
    // The next pick returns these files.
    void answer(QList<ScriptedFile> files) { answers_.append(Answer{std::move(files), {}}); }
    // The next pick fails with this message.
    void fail(QString message) { answers_.append(Answer{{}, std::move(message)}); }

    QCoro::Task<QList<platform::PickedFile>> pick(platform::FilePickRequest request) override;

    QList<platform::FilePickRequest> requests;
    int reads = 0;

private:
    struct Answer {
        QList<ScriptedFile> files;
        QString failure;
    };
    QList<Answer> answers_;
};

}  // namespace testing_support
