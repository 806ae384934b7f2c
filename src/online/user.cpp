#include "online/user.h"

#include <QUuid>

namespace orvelle {

QString User::uuid()
{
    static const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return value;
}

} // namespace orvelle
