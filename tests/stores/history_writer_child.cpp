// Records visits through the history recorder until it is killed: the
// recorder test kills it with SIGKILL in the middle of its writes.
#include "stores/history_recorder.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    HistoryRecorder recorder(QString::fromLocal8Bit(argv[1]));
    for (int visit = 0;; ++visit) {
        recorder.record(QStringLiteral("https://site%1.example/page").arg(visit % 500),
                        QStringLiteral("Page %1").arg(visit));
        if (visit % 20 == 19)
            recorder.flush();
    }
}
