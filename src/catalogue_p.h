/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_CATALOGUE_P_H
#define CORVANEEVENT_CATALOGUE_P_H

// The event type catalogue in registration order. NAMED entries are known to
// the name table under their identifier; UNNAMED ones are not.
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

#endif // CORVANEEVENT_CATALOGUE_P_H
