/*
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The event type catalogue as registered at load, and the name table built
// from it. Runs in a process in which nothing registers an event type before
// the library loads, so the numbers Qt handed out are predictable.

#include <CorvaneEvent>

#include <QSet>
#include <QTest>

namespace
{
struct CatalogueEntry {
    const char *identifier;
    QEvent::Type type;
    bool named;
};

// Written out independently of the library, in registration order.
QVector<CatalogueEntry> catalogue()
{
    return {
        {"prepareToRestart", CorvaneEvent::prepareToRestart, true},
        {"downloadStarted", CorvaneEvent::downloadStarted, true},
        {"progression", CorvaneEvent::progression, true},
        {"downloadEnded", CorvaneEvent::downloadEnded, true},
        {"notifyRestart", CorvaneEvent::notifyRestart, true},
        {"readyToRestart", CorvaneEvent::readyToRestart, true},
        {"prepareToReload", CorvaneEvent::prepareToReload, true},
        {"readyToReload", CorvaneEvent::readyToReload, true},
        {"userLogged", CorvaneEvent::userLogged, true},
        {"uploadToExternalDevice", CorvaneEvent::uploadToExternalDevice, true},
        {"uploadToExternalDeviceEnded", CorvaneEvent::uploadToExternalDeviceEnded, true},
        {"downloadFromExternalDeviceEnded", CorvaneEvent::downloadFromExternalDeviceEnded, true},
        {"ExportData", CorvaneEvent::ExportData, true},
        {"ExportDataResult", CorvaneEvent::ExportDataResult, true},
        {"prepareToDeployApp", CorvaneEvent::prepareToDeployApp, true},
        {"showConfirmationDialog", CorvaneEvent::showConfirmationDialog, true},
        {"ConfirmationDialogResults", CorvaneEvent::ConfirmationDialogResults, true},
        {"readyToDeployApp", CorvaneEvent::readyToDeployApp, true},
        {"prepareToDeploySystem", CorvaneEvent::prepareToDeploySystem, true},
        {"readyToDeploySystem", CorvaneEvent::readyToDeploySystem, true},
        {"prepareToDeployKernel", CorvaneEvent::prepareToDeployKernel, true},
        {"readyToDeployKernel", CorvaneEvent::readyToDeployKernel, true},
        {"startAppDeployment", CorvaneEvent::startAppDeployment, true},
        {"startSystemDeployment", CorvaneEvent::startSystemDeployment, true},
        {"startKernelDeployment", CorvaneEvent::startKernelDeployment, true},
        {"deploymentError", CorvaneEvent::deploymentError, true},
        {"platformSystemError", CorvaneEvent::platformSystemError, true},
        {"shutdownFunctionRequest", CorvaneEvent::shutdownFunctionRequest, true},
        {"externalMemoryConnected", CorvaneEvent::externalMemoryConnected, true},
        {"valueChange", CorvaneEvent::valueChange, true},
        {"enterFrame", CorvaneEvent::enterFrame, true},
        {"notifyErrorChange", CorvaneEvent::notifyErrorChange, true},
        {"layoutUpdate", CorvaneEvent::layoutUpdate, true},
        {"commPropertyChange", CorvaneEvent::commPropertyChange, true},
        {"pinchEventStart", CorvaneEvent::pinchEventStart, true},
        {"pinchEventUpdate", CorvaneEvent::pinchEventUpdate, true},
        {"pinchEventEnd", CorvaneEvent::pinchEventEnd, true},
        {"variableGroupAccess", CorvaneEvent::variableGroupAccess, true},
        {"asyncNotification", CorvaneEvent::asyncNotification, true},
        {"equipSystemPropChange", CorvaneEvent::equipSystemPropChange, true},
        {"equipPropChange", CorvaneEvent::equipPropChange, true},
        {"propertyNotification", CorvaneEvent::propertyNotification, true},
        {"ethernetConnectionDetected", CorvaneEvent::ethernetConnectionDetected, true},
        {"saveAndRestartSecomeaServer", CorvaneEvent::saveAndRestartSecomeaServer, true},
        {"startSecomeaServer", CorvaneEvent::startSecomeaServer, true},
        {"stopSecomeaServer", CorvaneEvent::stopSecomeaServer, true},
        {"resetSmeConfiguration", CorvaneEvent::resetSmeConfiguration, true},
        {"smeOperationDone", CorvaneEvent::smeOperationDone, true},
        {"cdsSaveAndRestart", CorvaneEvent::cdsSaveAndRestart, true},
        {"cdsStart", CorvaneEvent::cdsStart, true},
        {"cdsStop", CorvaneEvent::cdsStop, true},
        {"cdsOperationDone", CorvaneEvent::cdsOperationDone, true},
        {"userInactive", CorvaneEvent::userInactive, true},
        {"userActive", CorvaneEvent::userActive, true},
        {"userInput", CorvaneEvent::userInput, true},
        {"databaseQueryFinished", CorvaneEvent::databaseQueryFinished, true},
        {"inputMethod", CorvaneEvent::inputMethod, true},
        {"asyncCommandFinished", CorvaneEvent::asyncCommandFinished, true},
        {"captureScreen", CorvaneEvent::captureScreen, true},
        {"webSocketConnectionOpend", CorvaneEvent::webSocketConnectionOpend, true},
        {"alarmEvent", CorvaneEvent::alarmEvent, true},
        {"requestControlDownloadEthernetPort", CorvaneEvent::requestControlDownloadEthernetPort, true},
        {"responseControlDownloadEthernetPort", CorvaneEvent::responseControlDownloadEthernetPort, true},
        {"downloadFromFtp", CorvaneEvent::downloadFromFtp, true},
        {"specialGesture", CorvaneEvent::specialGesture, true},
        {"communicationServerPrepared", CorvaneEvent::communicationServerPrepared, true},
        {"fileManagerFinished", CorvaneEvent::fileManagerFinished, true},
        {"securityDbExportFinished", CorvaneEvent::securityDbExportFinished, true},
        {"monopolizeIconVisible", CorvaneEvent::monopolizeIconVisible, false},
        {"monopolizeIconHidden", CorvaneEvent::monopolizeIconHidden, false},
        {"monopolizeRemainedLockoutSeconds", CorvaneEvent::monopolizeRemainedLockoutSeconds, true},
        {"monopolizeIcon", CorvaneEvent::monopolizeIcon, true},
        {"monopolizeOpelog", CorvaneEvent::monopolizeOpelog, true},
        {"monopolizeRelease", CorvaneEvent::monopolizeRelease, false},
        {"monopolizeRemoveList", CorvaneEvent::monopolizeRemoveList, false},
        {"remoteUserManagementCredentialChanged", CorvaneEvent::remoteUserManagementCredentialChanged, true},
        {"remoteUserManagementImportFinished", CorvaneEvent::remoteUserManagementImportFinished, true},
        {"remoteUserManagementOpelog", CorvaneEvent::remoteUserManagementOpelog, true},
        {"updateWatcher", CorvaneEvent::updateWatcher, false},
        {"updateFixedSize", CorvaneEvent::updateFixedSize, true},
        {"securityDbImportFinished", CorvaneEvent::securityDbImportFinished, true},
        {"webguiConnectionCountChanged", CorvaneEvent::webguiConnectionCountChanged, true},
        {"targetConfigChanged", CorvaneEvent::targetConfigChanged, true},
        {"initRetentiveCompleted", CorvaneEvent::initRetentiveCompleted, true},
    };
}
} // namespace

class CatalogueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The table must be complete by the first call into the library.
        QCOMPARE(CorvaneEvent::getEventId(QStringLiteral("alarmEvent")), int(CorvaneEvent::alarmEvent));
        QCOMPARE(catalogue().size(), 84);
    }

    void numbersAreDistinctUserTypes()
    {
        QSet<int> seen;
        for (const CatalogueEntry &entry : catalogue()) {
            QVERIFY2(entry.type >= QEvent::User && entry.type <= QEvent::MaxUser, entry.identifier);
            QVERIFY2(!seen.contains(entry.type), entry.identifier);
            seen.insert(entry.type);
        }
    }

    void numbersFollowRegistrationOrder()
    {
        // Qt hands out numbers from MaxUser downwards; the catalogue took the
        // first 84 of them, in its own order.
        const QVector<CatalogueEntry> entries = catalogue();
        QCOMPARE(int(entries.first().type), int(QEvent::MaxUser));
        for (int i = 1; i < entries.size(); ++i) {
            QVERIFY2(entries.at(i).type == entries.at(i - 1).type - 1, entries.at(i).identifier);
        }
        // Nothing else of the library registered a number in between or after.
        QCOMPARE(QEvent::registerEventType(), int(CorvaneEvent::initRetentiveCompleted) - 1);
    }

    void catalogueNames_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("named");
        for (const CatalogueEntry &entry : catalogue()) {
            QTest::newRow(entry.identifier) << QString::fromLatin1(entry.identifier) << int(entry.type) << entry.named;
        }
    }

    void catalogueNames()
    {
        QFETCH(QString, identifier);
        QFETCH(int, type);
        QFETCH(bool, named);
        if (named) {
            QCOMPARE(CorvaneEvent::getEventId(identifier), type);
            QCOMPARE(CorvaneEvent::getEventName(type), identifier);
        } else {
            QCOMPARE(CorvaneEvent::getEventId(identifier), 0);
            QVERIFY(CorvaneEvent::getEventName(type).isNull());
        }
    }

    void qtNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("mousePressEvent") << QStringLiteral("mousePressEvent") << int(QEvent::MouseButtonPress);
        QTest::newRow("mouseReleaseEvent") << QStringLiteral("mouseReleaseEvent") << int(QEvent::MouseButtonRelease);
        QTest::newRow("mouseDoubleClickEvent") << QStringLiteral("mouseDoubleClickEvent") << int(QEvent::MouseButtonDblClick);
        QTest::newRow("mouseMoveEvent") << QStringLiteral("mouseMoveEvent") << int(QEvent::MouseMove);
        QTest::newRow("keyPressEvent") << QStringLiteral("keyPressEvent") << int(QEvent::KeyPress);
        QTest::newRow("keyReleaseEvent") << QStringLiteral("keyReleaseEvent") << int(QEvent::KeyRelease);
    }

    void qtNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(CorvaneEvent::getEventId(name), type);
        QCOMPARE(CorvaneEvent::getEventName(type), name);
    }

    void unknownNumbers_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("None") << 0;
        QTest::newRow("Timer") << int(QEvent::Timer);
        QTest::newRow("User") << int(QEvent::User);
        QTest::newRow("-1") << -1;
    }

    void unknownNumbers()
    {
        QFETCH(int, type);
        const QString name = CorvaneEvent::getEventName(type);
        QVERIFY(name.isNull());
    }
};

QTEST_APPLESS_MAIN(CatalogueTest)

#include "tst_catalogue.moc"
