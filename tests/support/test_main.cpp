// Test programs start the class library's application object as the programs do, on
// Qt's offscreen platform, and then run GoogleTest.
#include "forms.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// The offscreen platform says at every window what it cannot do; that is no news.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        abort();
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qInstallMessageHandler(QuietMessages);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
