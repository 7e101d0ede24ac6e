import QtQuick
import QtQuick.Layouts
import Tamrivel

// The sign-in page: e-mail with a password, or with a code the backend e-mails. Every
// field, link and button is disabled while an operation runs.
AuthPageScaffold {
    id: page
    objectName: "loginPage"
    required property LoginPageState viewState
    readonly property bool idle: !viewState.busy

    title: L10n.t("Sign In", "登录")
    subtitle: L10n.t("Sign in to sync your hive across devices", "登录后可在不同设备间同步你的蜂巢")
    busy: viewState.busy
    onBackClicked: viewState.back()
    // The e-mail takes the keyboard when the page opens.
    onActiveFocusChanged: if (activeFocus) emailField.forceActiveFocus()

    AuthTextField {
        id: emailField
        objectName: "loginEmailField"
        label: L10n.t("Email", "邮箱")
        iconName: "mail_outline"
        inputKind: "email"
        enabled: page.idle
        text: page.viewState.email
        errorText: page.viewState.emailError
        moveOnEnter: !page.viewState.emailSubmits
        onTextEdited: page.viewState.setEmail(text)
        onSubmitted: if (page.viewState.emailSubmits) page.viewState.sendCode()
    }
    AppText {
        objectName: "loginCodeSentNotice"
        Layout.fillWidth: true
        Layout.topMargin: -8
        visible: page.viewState.useCode && page.viewState.codeSent
        text: page.viewState.codeSentNotice
        wrapMode: Text.Wrap
        textStyle: Theme.typography.bodySmall
        color: Theme.colors.primary
    }
    AuthTextField {
        id: passwordField
        objectName: "loginPasswordField"
        visible: !page.viewState.useCode
        label: L10n.t("Password", "密码")
        iconName: "lock_outline"
        obscured: page.viewState.obscurePassword
        showToggle: true
        moveOnEnter: false
        enabled: page.idle
        text: page.viewState.password
        errorText: page.viewState.passwordError
        onTextEdited: page.viewState.setPassword(text)
        onToggleObscure: page.viewState.toggleObscure()
        onSubmitted: page.viewState.submitPassword()
    }
    AuthTextField {
        id: codeField
        objectName: "loginCodeField"
        visible: page.viewState.useCode && page.viewState.codeSent
        label: L10n.t("Verification Code", "验证码")
        iconName: "pin"
        inputKind: "number"
        moveOnEnter: false
        enabled: page.idle
        text: page.viewState.code
        errorText: page.viewState.codeError
        onTextEdited: page.viewState.setCode(text)
        onSubmitted: page.viewState.verifyCode()
        // A code that just went out is typed next.
        onVisibleChanged: if (visible) forceActiveFocus()
    }
    AuthErrorBanner {
        visible: page.viewState.error.length > 0
        message: page.viewState.error
    }
    AuthSubmitButton {
        objectName: "authSubmit"
        text: page.viewState.useCode && !page.viewState.codeSent ? L10n.t("Send Code", "发送验证码")
                                                                  : L10n.t("Sign In", "登录")
        busy: page.viewState.busy
        onClicked: page.viewState.submit()
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: -6
        spacing: 2
        TextButton {
            objectName: "loginResend"
            Layout.alignment: Qt.AlignHCenter
            visible: page.viewState.useCode && page.viewState.codeSent
            enabled: page.idle
            text: L10n.t("Resend code", "重新发送验证码")
            onClicked: page.viewState.sendCode()
        }
        AppText {
            objectName: "loginCodeHint"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: page.viewState.useCode
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.t("First sign-in creates an account automatically", "首次登录会自动创建账号")
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
        TextButton {
            objectName: "loginModeSwitch"
            Layout.alignment: Qt.AlignHCenter
            enabled: page.idle
            text: page.viewState.useCode ? L10n.t("Use password instead", "改用密码登录")
                                         : L10n.t("Sign in with email code", "邮箱验证码登录")
            onClicked: page.viewState.toggleMode()
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: !page.viewState.useCode
            spacing: 4
            TextButton {
                objectName: "loginForgot"
                enabled: page.idle
                text: L10n.t("Forgot password?", "忘记密码？")
                labelColor: Theme.colors.onSurfaceVariant
                onClicked: page.viewState.openForgotPassword()
            }
            TextButton {
                objectName: "loginRegister"
                enabled: page.idle
                text: L10n.t("No account yet? Sign up", "还没有账号？立即注册")
                onClicked: page.viewState.openRegister()
            }
        }
    }
}
