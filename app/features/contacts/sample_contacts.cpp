/*
 * Supplies a fixed contact list in the comma-separated form a user would paste, which the import
 * page puts in its field and previews like typed text.
 */
#include "features/contacts/sample_contacts.h"

namespace contacts {

// Row numbers below leave out the header. A contact without a note keeps its last comma, so each
// line has four fields, and each line but the last ends in a newline.
QString sampleContacts()
{
    // Row 3 and row 7 write their numbers in two groups; row 10 repeats row 1.
    return QStringLiteral("name,phone,opening balance,note\n"
                          "Ramesh Kumar,9812345601,0,Neighbour shop\n"
                          "Sunita Sharma,9812345602,1500,Monthly grocery account\n"
                          "Anil Verma,98123 45603,0,Already a customer\n"
                          "Gupta Wholesale Traders,9812345604,4200,Wholesale supplier\n"
                          "Priya Nair,9812345605,0,\n"
                          "Mohan Lal,98123,0,Phone number too short\n"
                          "Shree Packaging Works,98123 45607,0,Already a supplier\n"
                          "Kavita Joshi,9812345608,800,\n"
                          "Farhan Sheikh,9812345609,0,Tailoring orders\n"
                          "Ramesh Kumar,9812345601,0,Repeated in the list\n"
                          "Deepak Patil,9812345611,-50,Negative balance is rejected\n"
                          "Balaji Paper Mart,9812345612,2750,Packaging supplier");
}

}  // namespace contacts
