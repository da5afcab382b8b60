// The English texts, character for character, reached through the member of each key.

#include "l10n/app_localizations_catalogue.h"

#include <gtest/gtest.h>

namespace {

// Creates the English object through the catalogue factory with the code en. A null result is
// recorded but still returned, so each caller must stop on its own before dereferencing it.
std::unique_ptr<AppLocalizations> english()
{
    auto object = newAppLocalizations(u"en");
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only appear in functions
    // that return void.
    EXPECT_NE(object, nullptr);
    // The unique_ptr moves out to the caller, which owns the object for the rest of the test.
    return object;
}

} // namespace

// Compares each listed parameterless member with its English text exactly. Nothing is normalized,
// so case, punctuation, line breaks and the U+30FB list markers in the location message must match
// code unit for code unit.
TEST(EnglishTexts, EveryPropertyReadsItsText)
{
    // Ties a key name to a member pointer and its expected text, so one loop can call every
    // property.
    struct Case {
        // Used only to label a failure, so it is the name to search the table for when a case is
        // reported.
        const char* key;
        // Only const members that take no argument and return QString fit this pointer type. A key
        // turned into an operation that takes a QString would no longer compile in this table.
        QString (AppLocalizations::*read)() const;
        // A null-terminated UTF-16 literal, converted with QString::fromUtf16 so that non-ASCII
        // characters reach the comparison unchanged.
        const char16_t* text;
    };
    // Several rows set the reference for the all-language checks. "Select [Disagree] ..." names
    // the lzdUdDisagree text "Disagree", "[Usage Survey]" names lzdStaticResearchUsageSituation,
    // the location message has three list items, and the band labels from 2Mbps to 25Mbps must
    // read the same in every language.
    const Case cases[] = {
        {"lzdApplicationName", &AppLocalizations::lzdApplicationName, u"Zelvo Tavlo"},
        {"lzdBtnCancel", &AppLocalizations::lzdBtnCancel, u"Cancel"},
        {"lzdBtnClose", &AppLocalizations::lzdBtnClose, u"Close"},
        {"lzdBtnConnectstart", &AppLocalizations::lzdBtnConnectstart, u"Connect"},
        {"lzdBtnCooperate", &AppLocalizations::lzdBtnCooperate, u"Allow"},
        {"lzdBtnDoNotCooperate", &AppLocalizations::lzdBtnDoNotCooperate, u"Decline"},
        {"lzdBtnNext", &AppLocalizations::lzdBtnNext, u"Next"},
        {"lzdBtnOk", &AppLocalizations::lzdBtnOk, u"OK"},
        {"lzdBtnShare", &AppLocalizations::lzdBtnShare, u"Share"},
        {"lzdBtnTryOtherConnection", &AppLocalizations::lzdBtnTryOtherConnection, u"Try other methods"},
        {"lzdCanPinUpToFourProjectors", &AppLocalizations::lzdCanPinUpToFourProjectors,
         u"You can pin up to 4 projectors."},
        {"lzdCap_4Or_6DigitNumber", &AppLocalizations::lzdCap_4Or_6DigitNumber, u"4 or 6 digit number"},
        {"lzdCapAutoConnectStatusConnect", &AppLocalizations::lzdCapAutoConnectStatusConnect, u"Connecting..."},
        {"lzdCapAutomaticallyShareScreen", &AppLocalizations::lzdCapAutomaticallyShareScreen,
         u"Automatically share screen on connection"},
        {"lzdCapBand", &AppLocalizations::lzdCapBand, u"Use Bandwidth"},
        {"lzdCapCannotUseThe", &AppLocalizations::lzdCapCannotUseThe, u"Cannot use the following characters."},
        {"lzdCapConnectionCode", &AppLocalizations::lzdCapConnectionCode, u"Connection code"},
        {"lzdCapConnectionRestriction", &AppLocalizations::lzdCapConnectionRestriction, u"Connection restrictions"},
        {"lzdCapInputKeyword", &AppLocalizations::lzdCapInputKeyword, u"Enter the projector keyword."},
        {"lzdCapKeepAppRunning", &AppLocalizations::lzdCapKeepAppRunning, u"Keep app running in background"},
        {"lzdCapNicknameNickname", &AppLocalizations::lzdCapNicknameNickname, u"Nickname"},
        {"lzdCapProfileSaveProfileSaveFor", &AppLocalizations::lzdCapProfileSaveProfileSaveFor, u"Save in"},
        {"lzdCapSaveAnnotationLocation", &AppLocalizations::lzdCapSaveAnnotationLocation,
         u"Save location for drawing data"},
        {"lzdCapSavefolder", &AppLocalizations::lzdCapSavefolder, u"Save Location Folder"},
        {"lzdCapSaveLocation", &AppLocalizations::lzdCapSaveLocation, u"Save location"},
        {"lzdCapShowConnectionHistory", &AppLocalizations::lzdCapShowConnectionHistory, u"Show connection history"},
        {"lzdCapVersionInfo", &AppLocalizations::lzdCapVersionInfo, u"Version information"},
        {"lzdErrAppVersion1", &AppLocalizations::lzdErrAppVersion1,
         u"Cannot connect to the projector using this version of Zelvo Tavlo."},
        {"lzdErrAppVersion2", &AppLocalizations::lzdErrAppVersion2, u"Install the latest version of Zelvo Tavlo."},
        {"lzdErrFailConnectPrj", &AppLocalizations::lzdErrFailConnectPrj, u"Connection to the projector failed."},
        {"lzdErrFailedSettingFirewall", &AppLocalizations::lzdErrFailedSettingFirewall,
         u"Failed to reconfigure the firewall settings."},
        {"lzdErrFailedToOpen", &AppLocalizations::lzdErrFailedToOpen,
         u"Failed to start Zelvo Tavlo because of an unexpected error."},
        {"lzdErrFolderPath", &AppLocalizations::lzdErrFolderPath,
         u"The entered folder path is invalid or too long.\nSelect another path."},
        {"lzdErrStrAppError", &AppLocalizations::lzdErrStrAppError, u"An application error occurred."},
        {"lzdErrStrCannotStartDuetoStarting", &AppLocalizations::lzdErrStrCannotStartDuetoStarting,
         u"Cannot start this application because other ZELVO Projector software is already running."},
        {"lzdErrStrFailSaveReceivedata", &AppLocalizations::lzdErrStrFailSaveReceivedata,
         u"Cannot save the received file."},
        {"lzdErrStrNetworkError", &AppLocalizations::lzdErrStrNetworkError, u"A network error occurred."},
        {"lzdErrStrNoProjectorWasFound", &AppLocalizations::lzdErrStrNoProjectorWasFound, u"No projector was found."},
        {"lzdErrStrNsDisconnectedFromPrj", &AppLocalizations::lzdErrStrNsDisconnectedFromPrj,
         u"The projector has disconnected."},
        {"lzdErrStrSavefolderSetting", &AppLocalizations::lzdErrStrSavefolderSetting, u"Check the folder settings."},
        {"lzdErrStrSavefoldrDiskfull", &AppLocalizations::lzdErrStrSavefoldrDiskfull,
         u"Check the amount of free space."},
        {"lzdErrStrSavefoldrPermissions", &AppLocalizations::lzdErrStrSavefoldrPermissions,
         u"Check the access rights to the Save To folder."},
        {"lzdErrStrWrongKeywordLimit", &AppLocalizations::lzdErrStrWrongKeywordLimit,
         u"Connection failed due to projector keyword mismatch."},
        {"lzdMenuitemBand_15m", &AppLocalizations::lzdMenuitemBand_15m, u"15Mbps"},
        {"lzdMenuitemBand_25m", &AppLocalizations::lzdMenuitemBand_25m, u"25Mbps"},
        {"lzdMenuitemBand_2m", &AppLocalizations::lzdMenuitemBand_2m, u"2Mbps"},
        {"lzdMenuitemBand_4m", &AppLocalizations::lzdMenuitemBand_4m, u"4Mbps"},
        {"lzdMenuitemBand_7m", &AppLocalizations::lzdMenuitemBand_7m, u"7Mbps"},
        {"lzdMenuitemConnectLastPj", &AppLocalizations::lzdMenuitemConnectLastPj, u"Connect to last projector"},
        {"lzdMenuitemDisconnect", &AppLocalizations::lzdMenuitemDisconnect, u"Disconnect"},
        {"lzdMenuitemDisconnectPj", &AppLocalizations::lzdMenuitemDisconnectPj, u"Disconnect projector"},
        {"lzdMenuitemExitApp", &AppLocalizations::lzdMenuitemExitApp, u"Exit Zelvo Tavlo"},
        {"lzdMenuitemOpenApp", &AppLocalizations::lzdMenuitemOpenApp, u"Open Zelvo Tavlo"},
        {"lzdMessageLocationIsOff", &AppLocalizations::lzdMessageLocationIsOff,
         u"You need to allow the location service to find the projector. Turn on the location service in System Settings.\n・Location services\n・Let apps access your location\n・Let desktop apps access your location"},
        {"lzdMsgANewerVersionAvailable", &AppLocalizations::lzdMsgANewerVersionAvailable,
         u"A newer version is available"},
        {"lzdMsgConnectDirectly", &AppLocalizations::lzdMsgConnectDirectly,
         u"Connect to the projector directly.\nThe current Wi-Fi network will be disconnected. Continue connecting?"},
        {"lzdMsgConnectIp", &AppLocalizations::lzdMsgConnectIp, u"Connect using IP address"},
        {"lzdMsgDoNotShowAgain", &AppLocalizations::lzdMsgDoNotShowAgain, u"Do not show again"},
        {"lzdMsgDoYouLike", &AppLocalizations::lzdMsgDoYouLike, u"Do you like the Zelvo Tavlo?"},
        {"lzdMsgEnterConnectionCode", &AppLocalizations::lzdMsgEnterConnectionCode,
         u"Enter the connection code on the projector's Home screen."},
        {"lzdMsgEnterIpAddresses", &AppLocalizations::lzdMsgEnterIpAddresses,
         u"Enter either of the IP addresses displayed at the top of the projector's Home screen."},
        {"lzdMsgIpaddressInvalid", &AppLocalizations::lzdMsgIpaddressInvalid,
         u"IP address is invalid. Please enter valid IP address."},
        {"lzdMsgLimitConnectionCode1", &AppLocalizations::lzdMsgLimitConnectionCode1,
         u"The maximum number of connection code entry attempts has been reached."},
        {"lzdMsgLimitConnectionCode2", &AppLocalizations::lzdMsgLimitConnectionCode2, u"The app has been locked."},
        {"lzdMsgPopopSelectHere", &AppLocalizations::lzdMsgPopopSelectHere,
         u"Select this if you cannot connect using the connection code."},
        {"lzdMsgPressTheHome", &AppLocalizations::lzdMsgPressTheHome,
         u"Press the Home button on the remote control to display the Home screen."},
        {"lzdMsgPrivacyStatement1", &AppLocalizations::lzdMsgPrivacyStatement1,
         u"Read the Privacy Statement carefully."},
        {"lzdMsgPrivacyStatement2", &AppLocalizations::lzdMsgPrivacyStatement2,
         u"You must accept this Privacy Statement before continuing with the setup."},
        {"lzdMsgPrivacyStatement3", &AppLocalizations::lzdMsgPrivacyStatement3,
         u"Do you agree with the Privacy Statement?"},
        {"lzdMsgPrivacyStatement4", &AppLocalizations::lzdMsgPrivacyStatement4,
         u"Select [Disagree] to cancel the setup."},
        {"lzdMsgRecommendSameNetowork", &AppLocalizations::lzdMsgRecommendSameNetowork,
         u"We recommend connecting to the same network as the projector."},
        {"lzdMsgResearchUsageSituation1", &AppLocalizations::lzdMsgResearchUsageSituation1,
         u"The Privacy Statement outlines the information collected by the Marun Zelvo Corporation while using this application."},
        {"lzdMsgResearchUsageSituation2", &AppLocalizations::lzdMsgResearchUsageSituation2,
         u"Do you want to help us study how this application is used?"},
        {"lzdMsgResearchUsageSituation3", &AppLocalizations::lzdMsgResearchUsageSituation3,
         u"You can change this feature later in [Usage Survey] from the [Set options] menu."},
        {"lzdMsgResident_1", &AppLocalizations::lzdMsgResident_1, u"Start Zelvo Tavlo automatically"},
        {"lzdMsgResident_2", &AppLocalizations::lzdMsgResident_2,
         u"Select this checkbox to open the app in the background and keep it running when you close the app screen."},
        {"lzdMsgSetupWizardIntroduction", &AppLocalizations::lzdMsgSetupWizardIntroduction,
         u"This app allows you to easily share your screen and save a projected image."},
        {"lzdMsgSetupWizardSaveLocation1", &AppLocalizations::lzdMsgSetupWizardSaveLocation1, u"Check save location"},
        {"lzdMsgSetupWizardSaveLocation2", &AppLocalizations::lzdMsgSetupWizardSaveLocation2,
         u"Selecting [Save] on the projected screen saves the file to the following folder. You can change the save location later."},
        {"lzdMsgSetupWizardSaveLocation3", &AppLocalizations::lzdMsgSetupWizardSaveLocation3, u"Select save location"},
        {"lzdMsgSoftapPassDefaultDonotShow", &AppLocalizations::lzdMsgSoftapPassDefaultDonotShow,
         u"Do not show this dialog box again."},
        {"lzdMsgSoftapPassDonotShow", &AppLocalizations::lzdMsgSoftapPassDonotShow,
         u"Save the passphrase and don't show this dialog box again."},
        {"lzdMsgSoftapPassInput", &AppLocalizations::lzdMsgSoftapPassInput,
         u"Wireless LAN security is set for the currently connected projector.\nEnter the passphrase."},
        {"lzdMsgTryFollowingMethods", &AppLocalizations::lzdMsgTryFollowingMethods,
         u"Try the following methods if you cannot connect using the connection code."},
        {"lzdMsgTurnOnWifi", &AppLocalizations::lzdMsgTurnOnWifi, u"Turn on Wi-Fi to find the projector."},
        {"lzdMsgUpdate", &AppLocalizations::lzdMsgUpdate, u"Update"},
        {"lzdMsgUseByAnother", &AppLocalizations::lzdMsgUseByAnother,
         u"Another user is already using the selected projector."},
        {"lzdMsgWifiOff", &AppLocalizations::lzdMsgWifiOff, u"Wi-Fi is off"},
        {"lzdMultipleProjectorsSameConnectionCode", &AppLocalizations::lzdMultipleProjectorsSameConnectionCode,
         u"Multiple projectors with the same connection code have been found. Select the projector you want to connect to."},
        {"lzdOpenSetting", &AppLocalizations::lzdOpenSetting, u"Open Settings"},
        {"lzdQstnDeactivateFireWall", &AppLocalizations::lzdQstnDeactivateFireWall,
         u"Unable to search for projectors due to firewall. Do you want to disable the firewall?"},
        {"lzdStaticPrivacyStatement", &AppLocalizations::lzdStaticPrivacyStatement, u"Privacy Statement"},
        {"lzdStaticResearchUsageSituation", &AppLocalizations::lzdStaticResearchUsageSituation, u"Usage Survey"},
        {"lzdStrToolBarTlcpStop", &AppLocalizations::lzdStrToolBarTlcpStop, u"Stop"},
        {"lzdTitleSettings", &AppLocalizations::lzdTitleSettings, u"Settings"},
        {"lzdUdAgree", &AppLocalizations::lzdUdAgree, u"Agree"},
        {"lzdUdDisagree", &AppLocalizations::lzdUdDisagree, u"Disagree"},
        {"lzdUnpinProjectorAndTryAgain", &AppLocalizations::lzdUnpinProjectorAndTryAgain,
         u"Unpin a projector and try again."},
        {"etsVerdlgOss", &AppLocalizations::etsVerdlgOss, u"View the Open Source Software"},
        {"etsVerdlgPrivacyPolicy", &AppLocalizations::etsVerdlgPrivacyPolicy, u"View the Privacy Statement"},
        {"etsVerdlgSoftwareLicense", &AppLocalizations::etsVerdlgSoftwareLicense,
         u"This product is subject to the terms of the software license agreement"},
        {"imxSwbHistory", &AppLocalizations::imxSwbHistory, u"Connection History"},
        {"imxSwbStateConnected", &AppLocalizations::imxSwbStateConnected, u"Connected"},
        {"imxWbBtbOpen", &AppLocalizations::imxWbBtbOpen, u"Open"},
        {"imxWbMailSend", &AppLocalizations::imxWbMailSend, u"Send"},
        {"webWcmDone", &AppLocalizations::webWcmDone, u"Finish"},
        {"menuSetupAuto", &AppLocalizations::menuSetupAuto, u"Auto"},
        {"messageWelcomeguide_1", &AppLocalizations::messageWelcomeguide_1, u"Welcome!"},
    };
    // The object is created once and shared by every case in the table.
    const auto en = english();
    // A null object ends the test here, before the loop would dereference it.
    ASSERT_TRUE(en);
    // EXPECT_EQ is non-fatal, so one run reports every mismatching key rather than only the first.
    for (const Case& c : cases)
        EXPECT_EQ(((*en).*c.read)(), QString::fromUtf16(c.text)) << c.key;
}

// Each operation's result must be its fixed English text with the argument inserted exactly as
// given, with no trimming, escaping or formatting.
TEST(EnglishTexts, OperationsBuildTheirSentenceAroundTheArgument)
{
    struct Case {
        const char* key;
        // Operations are const members that take the argument by const reference and return the
        // finished sentence.
        QString (AppLocalizations::*build)(const QString&) const;
        // Arbitrary text, not only numbers; the empty and whitespace cases below use this.
        const char16_t* argument;
        // The whole expected sentence, including the spaces that belong to the fixed parts.
        const char16_t* text;
    };
    // "5" gives "... locked for 5 min ... 10 times", so only the minutes come from the argument
    // and the 10 is fixed text. An empty argument leaves two spaces, because "Connect to " and "
    // projector" each keep their own space. " a\nb " keeps its spaces and line break. A key may
    // appear in more than one case.
    const Case cases[] = {
        {"lzdErrConnectionCode", &AppLocalizations::lzdErrConnectionCode, u"5",
         u"Connection code error. This app will be locked for 5 min if the connection code is entered incorrectly 10 times in a row."},
        {"lzdMenuitemConectNicnamePj", &AppLocalizations::lzdMenuitemConectNicnamePj, u"Room 204",
         u"Connect to Room 204 projector"},
        {"lzdMsgLimitConnectionCode3", &AppLocalizations::lzdMsgLimitConnectionCode3, u"10",
         u"Try again after 10 min."},
        {"lzdMenuitemConectNicnamePj", &AppLocalizations::lzdMenuitemConectNicnamePj, u"", u"Connect to  projector"},
        {"lzdMenuitemConectNicnamePj", &AppLocalizations::lzdMenuitemConectNicnamePj, u" a\nb ",
         u"Connect to  a\nb  projector"},
    };
    // Same factory call and null guard as in the property test.
    const auto en = english();
    ASSERT_TRUE(en);
    for (const Case& c : cases) {
        // The failure message quotes the argument so that an empty or whitespace-only argument is
        // visible in the report.
        EXPECT_EQ(((*en).*c.build)(QString::fromUtf16(c.argument)), QString::fromUtf16(c.text))
            << c.key << " with \"" << QString::fromUtf16(c.argument).toStdString() << '"';
    }
}
