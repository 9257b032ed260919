#pragma once

#include "app/application_identity.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QTest>

namespace testsupport {

// Engine switches every test process runs with: no host name but the
// loopback ones resolves, so no page can reach past this machine.
inline std::vector<char *> engine_arguments(int argc, char *argv[])
{
    static char resolver[] = "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost";
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(resolver);
    arguments.push_back(nullptr);
    return arguments;
}

}  // namespace testsupport

// A test's main: a fresh temporary home, the application and its identity,
// then the test object's run.
#define TARNEL_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        testsupport::TemporaryHome home;                                               \
        std::vector<char *> arguments = testsupport::engine_arguments(argc, argv);     \
        int app_argc = int(arguments.size()) - 1;                                      \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                    \
        QApplication app(app_argc, arguments.data());                                  \
        set_application_identity();                                                    \
        TestObject test;                                                               \
        const int result = QTest::qExec(&test, argc, argv);                            \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);           \
        return result;                                                                 \
    }
