#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Points HOME and the XDG folders at a fresh folder for the life of the
// process, so settings, history and downloads never touch the real user's.
class TemporaryHome
{
public:
    TemporaryHome();
    QString path() const;

private:
    QTemporaryDir dir;
};

}  // namespace testsupport
