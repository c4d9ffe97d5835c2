#pragma once

#include <QString>

namespace contacts {

// A header row and twelve made-up contacts, one for each outcome of the preview's checks.
QString sampleContacts();

}  // namespace contacts
