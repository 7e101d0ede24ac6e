import QtQuick
import QtQuick.Layouts
import Tamrivel

// Edit profile: the display name, the error banner and Save. The field is disabled
// while the save runs; Enter in it saves.
AuthPageScaffold {
    id: page
    objectName: "editProfilePage"
    required property EditProfilePageState viewState

    title: L10n.t("Edit Profile", "编辑资料")
    subtitle: L10n.t("Update the name shown in your hive", "修改在蜂巢中展示的名称")
    busy: viewState.busy
    onBackClicked: viewState.back()
    // The name takes the keyboard when the page opens.
    onActiveFocusChanged: if (activeFocus) nameField.forceActiveFocus()

    AuthTextField {
        id: nameField
        objectName: "editProfileNameField"
        label: L10n.t("Display Name", "显示名称")
        iconName: "badge"
        moveOnEnter: false
        enabled: !page.viewState.busy
        text: page.viewState.name
        errorText: page.viewState.nameError
        onTextEdited: page.viewState.setName(text)
        onSubmitted: page.viewState.submit()
    }
    AuthErrorBanner {
        visible: page.viewState.error.length > 0
        message: page.viewState.error
    }
    AuthSubmitButton {
        objectName: "authSubmit"
        text: L10n.t("Save", "保存")
        busy: page.viewState.busy
        onClicked: page.viewState.submit()
    }
}
