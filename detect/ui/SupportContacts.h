#pragma once

#include <QString>

namespace pellora::detect {

// Where users reach support, as the deployment's settings give it; shown by the contact dialog.
struct SupportContacts {
    QString email;
    QString qqGroup;
    QString phone;
};

}  // namespace pellora::detect
