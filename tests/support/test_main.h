#pragma once

#include "app/application_identity.h"
#include "browsing/memory_pressure.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QTest>

namespace testsupport {

// Engine switches every test process runs with: no host resolves but
// localhost, 127.0.0.1 and the test names "tarnel.test", "*.tarnel.test" and
// "*.tarnel.example" (a site apart from the first), which stand for
// 127.0.0.1 where a test needs a host that is not loopback.
// No page can reach past this machine. The first matching rule decides. The
// engine reads them from the environment, as it would a user's own switches.
inline void set_engine_switches()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--host-resolver-rules=\"MAP tarnel.test 127.0.0.1, MAP *.tarnel.test 127.0.0.1, MAP *.tarnel.example 127.0.0.1, "
            "MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1\"");
}

}  // namespace testsupport

// A test's main: a fresh temporary home, the application and its identity,
// then the test object's run.
#define TARNEL_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        testsupport::TemporaryHome home;                                               \
        testsupport::set_engine_switches();                                            \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                    \
        QApplication app(argc, argv);                                                  \
        set_application_identity();                                                    \
        /* Tabs go to sleep on low memory only where a test says memory is low. */     \
        MemoryPressure::instance().set_reading([] { return std::nullopt; });           \
        TestObject test;                                                               \
        const int result = QTest::qExec(&test, argc, argv);                            \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);           \
        return result;                                                                 \
    }
