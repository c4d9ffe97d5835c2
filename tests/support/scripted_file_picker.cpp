/*
 * Answers each pick from a queue, in the order the test scripted it.
 */
#include "scripted_file_picker.h"

namespace testing_support {

QCoro::Task<QList<platform::PickedFile>> ScriptedFilePicker::pick(platform::FilePickRequest request)
{
    requests.append(request);
    if (answers_.isEmpty())
        co_return {};
    // Taken before the failure check, so a failing answer is used up too.
    const Answer answer = answers_.takeFirst();
    if (!answer.failure.isEmpty())
        throw std::runtime_error(answer.failure.toStdString());
    QList<platform::PickedFile> files;
    for (const ScriptedFile& file : answer.files) {
        // The reader owns a copy of the bytes but counts through this, so the picker must outlive
        // it.
        files.append({file.name, file.size.value_or(file.bytes.size()), [this, bytes = file.bytes] {
                          ++reads;
                          return bytes;
                      }});
    }
    co_return files;
}

}  // namespace testing_support
