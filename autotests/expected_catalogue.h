/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef EXPECTED_CATALOGUE_H
#define EXPECTED_CATALOGUE_H

#include <CorvaneEvent>

#include <QVector>

// The event type catalogue as the runtime documents it, written out apart
// from the library's own list so that the tests and the fuzzer's model do
// not copy a mistake from it: each identifier, its constant, and whether the
// name table knows it by that identifier. In registration order.
struct ExpectedEntry {
    // Points at a string literal, which lives as long as the program, so entries can be copied
    // freely and nobody frees the text. In the table below each string repeats the enumerator
    // beside it letter for letter, case included: ExportData starts with a capital,
    // downloadStarted does not. The compiler checks the enumerator but not the string, so a slip
    // in the string shows only when a test compares it.
    const char *identifier;
    // Taken from the library's own enumerator, not written as a number. The table therefore pins
    // which identifier goes with which constant and in what order, but a constant whose number
    // changes in the library's header changes here too, without any entry looking different.
    QEvent::Type type;
    // False marks a type that has a constant but that the name table does not know by this
    // identifier. Five entries have it: monopolizeIconVisible, monopolizeIconHidden,
    // monopolizeRelease, monopolizeRemoveList and updateWatcher. They stay in the list so that a
    // reader still meets their constants and can tell an expected miss from a lost name. Code that
    // looks up names from this table must test the flag first.
    bool named;
};

// Builds a new vector on each call and returns it by value, so a caller may change or sort its own
// without touching another's. Keep the result in a variable before taking iterators or references:
// begin() of one call and end() of a second belong to different vectors, and a reference into an
// unnamed result dangles once the statement ends. It is inline because the definition sits in a
// header that several sources may include.
inline QVector<ExpectedEntry> expectedCatalogue()
{
    // Each row fills the struct by position: identifier, type, named. A row that left out its last
    // value would still compile and get false, so write the flag out even when it is true. The
    // position of a row is data as well, since no field holds it: the first row, prepareToRestart,
    // stands for the first registration and initRetentiveCompleted for the last. A new type
    // belongs at the place where it is registered, not at the end by habit or in alphabetical
    // order. Nothing here rejects a row entered twice.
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

#endif // EXPECTED_CATALOGUE_H
