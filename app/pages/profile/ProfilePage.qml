import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The Profile tab: the profile card (the user's name or e-mail, or a guest's sign-in
// offer), then the Account, Preferences, Daily foraging and More cards, and for a
// signed-in user the Log Out button. The shell frames it; it has no bar of its own.
AppPage {
    id: page
    objectName: "profilePage"

    ProfilePageState {
        id: profile
        objectName: "profilePageState"
    }

    Flickable {
        id: scroller
        objectName: "profileScroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: content
            width: Math.min(600, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 16

            Rectangle {
                id: card
                objectName: "profileCard"
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 48
                radius: 24
                border.width: 1
                border.color: Theme.colors.outlineVariant
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.isDark ? Theme.colors.surfaceContainerHigh : Theme.colors.primaryFixed }
                    GradientStop { position: 1; color: Theme.isDark ? Theme.colors.surfaceContainerLow : Theme.colors.surfaceContainerLowest }
                }

                ColumnLayout {
                    id: cardColumn
                    x: 24
                    y: 24
                    width: card.width - 48
                    spacing: 12

                    MibbetAvatar {
                        Layout.alignment: Qt.AlignHCenter
                        size: 88
                    }
                    AppText {
                        objectName: "profileTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: profile.displayTitle
                        textStyle: Theme.typography.headlineSmall
                        weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        objectName: "profileGuestLine"
                        Layout.fillWidth: true
                        visible: !profile.signedIn
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: L10n.t("Sign in to sync your hive across devices", "登录后可在不同设备间同步你的蜂巢")
                        textStyle: Theme.typography.bodyMedium
                        color: Theme.colors.onSurfaceVariant
                    }
                    AuthSubmitButton {
                        objectName: "profileSignInButton"
                        Layout.topMargin: 4
                        visible: !profile.signedIn
                        implicitHeight: 44
                        text: L10n.t("Sign In / Sign Up", "登录 / 注册")
                        onClicked: profile.openLogin()
                    }
                }
            }

            ProfileSettingsSection {
                objectName: "accountCard"
                title: L10n.t("Account", "账户设置")
                ProfileSettingsRow {
                    objectName: "editProfileRow"
                    iconName: "edit_outlined"
                    title: L10n.t("Edit Profile", "编辑资料")
                    onClicked: profile.editProfile()
                }
                ProfileSettingsRow {
                    objectName: "notificationSettingsRow"
                    iconName: "bell"
                    title: L10n.t("Notification Settings", "通知设置")
                    onClicked: profile.openNotificationSettings()
                }
                ProfileSettingsSwitchRow {
                    objectName: "dataSyncRow"
                    visible: profile.signedIn
                    rowState: profile.syncRow
                    iconName: "cloud_sync"
                    title: L10n.t("Data sync", "数据同步")
                    ProfileSyncStatusIndicator {}
                }
                ProfileSettingsRow {
                    objectName: "signInRow"
                    visible: !profile.signedIn
                    iconName: "login"
                    title: L10n.t("Sign In / Sign Up", "登录 / 注册")
                    onClicked: profile.openLogin()
                }
                ProfileSettingsRow {
                    objectName: "deleteAccountRow"
                    visible: profile.signedIn
                    enabled: !profile.deleteBusy
                    iconName: "person_off"
                    iconColor: Theme.colors.onSurfaceVariant
                    titleColor: Theme.colors.onSurfaceVariant
                    title: L10n.t("Delete Account", "删除账号")
                    onClicked: profile.deleteAccount()
                }
            }

            ProfileSettingsSection {
                objectName: "preferencesCard"
                title: L10n.t("Preferences", "偏好设置")
                ProfileSettingsSwitchRow {
                    objectName: "autoBreakRow"
                    rowState: profile.autoBreakRow
                    iconName: "self_improvement"
                    title: L10n.t("Auto start break", "自动开启休息")
                }
                ProfileSettingsSwitchRow {
                    objectName: "launchAtLoginRow"
                    rowState: profile.launchRow
                    iconName: "power"
                    title: L10n.t("Launch at login", "在登录时启动")
                }
                ProfileSettingsRow {
                    objectName: "themeRow"
                    iconName: "palette_outlined"
                    title: L10n.t("Theme", "主题")
                    onClicked: profile.selectTheme()
                    ProfileThemeModeIndicator {}
                }
                ProfileSettingsRow {
                    objectName: "languageRow"
                    iconName: "translate"
                    title: L10n.t("Language", "语言")
                    onClicked: profile.selectLanguage()
                    ProfileLanguageIndicator {}
                }
            }

            ProfileSettingsSection {
                objectName: "dailyCard"
                title: L10n.t("Daily foraging", "每日采蜜")
                ProfileSettingsRow {
                    objectName: "dailyGoalRow"
                    iconName: "flag"
                    title: L10n.t("Daily goal", "每日目标")
                    onClicked: profile.selectDailyGoal()
                    AppText {
                        objectName: "dailyGoalValue"
                        text: profile.dailyGoal + L10n.t(" drops", " 滴")
                        textStyle: Theme.typography.bodyMedium
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }

            ProfileSettingsSection {
                objectName: "moreCard"
                title: L10n.t("More", "更多")
                ProfileSettingsRow {
                    objectName: "feedbackRow"
                    iconName: "feedback"
                    title: L10n.t("Feedback", "意见与反馈")
                    onClicked: profile.openFeedback()
                }
                ProfileSettingsRow {
                    objectName: "aboutRow"
                    iconName: "info"
                    title: L10n.t("About Us", "关于我们")
                    onClicked: profile.openAbout()
                }
            }

            TextButton {
                objectName: "logOutButton"
                Layout.topMargin: 8
                Layout.alignment: Qt.AlignHCenter
                visible: profile.signedIn
                text: L10n.t("Log Out", "退出登录")
                onClicked: profile.signOut()
            }
        }
    }
}
