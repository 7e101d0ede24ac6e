import QtQuick
import QtQuick.Layouts
import Tamrivel

// The registration page: name, e-mail, password and its confirmation (one show/hide
// button for both), the consent line with its two links.
AuthPageScaffold {
    id: page
    objectName: "registerPage"
    required property RegisterPageState viewState
    readonly property bool idle: !viewState.busy

    title: L10n.t("Create Account", "创建账号")
    subtitle: L10n.t("Create an account to sync your hive everywhere", "创建账号，把蜂巢数据同步到所有设备")
    busy: viewState.busy
    onBackClicked: viewState.back()
    onActiveFocusChanged: if (activeFocus) nameField.forceActiveFocus()

    AuthTextField {
        id: nameField
        objectName: "registerNameField"
        label: L10n.t("Display Name", "显示名称")
        iconName: "badge"
        enabled: page.idle
        text: page.viewState.name
        errorText: page.viewState.nameError
        onTextEdited: page.viewState.setName(text)
    }
    AuthTextField {
        objectName: "registerEmailField"
        label: L10n.t("Email", "邮箱")
        iconName: "mail_outline"
        inputKind: "email"
        enabled: page.idle
        text: page.viewState.email
        errorText: page.viewState.emailError
        onTextEdited: page.viewState.setEmail(text)
    }
    AuthTextField {
        objectName: "registerPasswordField"
        label: L10n.t("Password", "密码")
        iconName: "lock_outline"
        obscured: page.viewState.obscurePassword
        showToggle: true
        enabled: page.idle
        text: page.viewState.password
        errorText: page.viewState.passwordError
        onTextEdited: page.viewState.setPassword(text)
        onToggleObscure: page.viewState.toggleObscure()
    }
    AuthTextField {
        objectName: "registerConfirmField"
        label: L10n.t("Confirm Password", "确认密码")
        iconName: "lock_reset"
        obscured: page.viewState.obscurePassword
        moveOnEnter: false
        enabled: page.idle
        text: page.viewState.confirmation
        errorText: page.viewState.confirmationError
        onTextEdited: page.viewState.setConfirmation(text)
        onSubmitted: page.viewState.submit()
    }
    AuthErrorBanner {
        visible: page.viewState.error.length > 0
        message: page.viewState.error
    }
    AuthSubmitButton {
        objectName: "authSubmit"
        text: L10n.t("Sign Up", "注册")
        busy: page.viewState.busy
        onClicked: page.viewState.submit()
    }
    TextButton {
        objectName: "registerSignIn"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: -6
        enabled: page.idle
        text: L10n.t("Already have an account? Sign in", "已有账号？立即登录")
        onClicked: page.viewState.signInInstead()
    }
    AuthLegalNotice {
        enabled: page.idle
        markup: page.viewState.legalNotice(L10n.isZh, Theme.colors.primary)
        onLinkChosen: (kind) => page.viewState.openLegalLink(kind)
    }
}
