/*
    CorvaneEvent: the event type catalogue, as a list to walk.

    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_CORVANEEVENTCATALOGUE_H
#define CORVANEEVENT_CORVANEEVENTCATALOGUE_H

/**
 * @file corvaneeventcatalogue.h
 * @brief The catalogue of event types, in the order the library registers
 * them at load, as one list for code that walks it. Included as
 * <CorvaneEvent/CorvaneEventCatalogue>; since 1.7.
 */

/**
 * Expands NAMED(identifier) for each catalogue entry that the name table
 * knows by its identifier, and UNNAMED(identifier) for each it does not, in
 * registration order. Each identifier names the constant
 * CorvaneEvent::identifier. For the names and types in order:
 * @code
 * #define ENTRY(identifier) {QStringLiteral(#identifier), CorvaneEvent::identifier},
 * const QList<QPair<QString, QEvent::Type>> catalogue{CORVANEEVENT_CATALOGUE(ENTRY, ENTRY)};
 * @endcode
 * @since 1.7
 */
#define CORVANEEVENT_CATALOGUE(NAMED, UNNAMED) \
    NAMED(prepareToRestart) \
    NAMED(downloadStarted) \
    NAMED(progression) \
    NAMED(downloadEnded) \
    NAMED(notifyRestart) \
    NAMED(readyToRestart) \
    NAMED(prepareToReload) \
    NAMED(readyToReload) \
    NAMED(userLogged) \
    NAMED(uploadToExternalDevice) \
    NAMED(uploadToExternalDeviceEnded) \
    NAMED(downloadFromExternalDeviceEnded) \
    NAMED(ExportData) \
    NAMED(ExportDataResult) \
    NAMED(prepareToDeployApp) \
    NAMED(showConfirmationDialog) \
    NAMED(ConfirmationDialogResults) \
    NAMED(readyToDeployApp) \
    NAMED(prepareToDeploySystem) \
    NAMED(readyToDeploySystem) \
    NAMED(prepareToDeployKernel) \
    NAMED(readyToDeployKernel) \
    NAMED(startAppDeployment) \
    NAMED(startSystemDeployment) \
    NAMED(startKernelDeployment) \
    NAMED(deploymentError) \
    NAMED(platformSystemError) \
    NAMED(shutdownFunctionRequest) \
    NAMED(externalMemoryConnected) \
    NAMED(valueChange) \
    NAMED(enterFrame) \
    NAMED(notifyErrorChange) \
    NAMED(layoutUpdate) \
    NAMED(commPropertyChange) \
    NAMED(pinchEventStart) \
    NAMED(pinchEventUpdate) \
    NAMED(pinchEventEnd) \
    NAMED(variableGroupAccess) \
    NAMED(asyncNotification) \
    NAMED(equipSystemPropChange) \
    NAMED(equipPropChange) \
    NAMED(propertyNotification) \
    NAMED(ethernetConnectionDetected) \
    NAMED(saveAndRestartSecomeaServer) \
    NAMED(startSecomeaServer) \
    NAMED(stopSecomeaServer) \
    NAMED(resetSmeConfiguration) \
    NAMED(smeOperationDone) \
    NAMED(cdsSaveAndRestart) \
    NAMED(cdsStart) \
    NAMED(cdsStop) \
    NAMED(cdsOperationDone) \
    NAMED(userInactive) \
    NAMED(userActive) \
    NAMED(userInput) \
    NAMED(databaseQueryFinished) \
    NAMED(inputMethod) \
    NAMED(asyncCommandFinished) \
    NAMED(captureScreen) \
    NAMED(webSocketConnectionOpend) \
    NAMED(alarmEvent) \
    NAMED(requestControlDownloadEthernetPort) \
    NAMED(responseControlDownloadEthernetPort) \
    NAMED(downloadFromFtp) \
    NAMED(specialGesture) \
    NAMED(communicationServerPrepared) \
    NAMED(fileManagerFinished) \
    NAMED(securityDbExportFinished) \
    UNNAMED(monopolizeIconVisible) \
    UNNAMED(monopolizeIconHidden) \
    NAMED(monopolizeRemainedLockoutSeconds) \
    NAMED(monopolizeIcon) \
    NAMED(monopolizeOpelog) \
    UNNAMED(monopolizeRelease) \
    UNNAMED(monopolizeRemoveList) \
    NAMED(remoteUserManagementCredentialChanged) \
    NAMED(remoteUserManagementImportFinished) \
    NAMED(remoteUserManagementOpelog) \
    UNNAMED(updateWatcher) \
    NAMED(updateFixedSize) \
    NAMED(securityDbImportFinished) \
    NAMED(webguiConnectionCountChanged) \
    NAMED(targetConfigChanged) \
    NAMED(initRetentiveCompleted)

/**
 * The number of entries of CORVANEEVENT_CATALOGUE: every constant of the
 * catalogue, named or not.
 * @since 1.7
 */
#define CORVANEEVENT_CATALOGUE_SIZE (0 CORVANEEVENT_CATALOGUE(CORVANEEVENT_CATALOGUE_ONE_, CORVANEEVENT_CATALOGUE_ONE_))
/// @cond internal
#define CORVANEEVENT_CATALOGUE_ONE_(identifier) +1 // NOLINT(bugprone-macro-parentheses): a term of a sum
/// @endcond

#endif // CORVANEEVENT_CORVANEEVENTCATALOGUE_H
