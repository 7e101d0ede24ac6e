import QtQuick
import QtQuick.Layouts
import Tamrivel

// The password reset page: the e-mail first ("Send Code"); once a code went out, the
// code, the new password and its confirmation ("Reset Password", "Resend code").
AuthPageScaffold {
    id: page
    objectName: "forgotPasswordPage"
    required property ForgotPasswordPageState viewState
    readonly property bool idle: !viewState.busy
    readonly property bool stageTwo: viewState.codeSent

    title: L10n.t("Reset Password", "重置密码")
    subtitle: L10n.t("Enter your account email and we'll send an 8-digit code", "输入账号邮箱，我们会发送 8 位验证码")
    busy: viewState.busy
    onBackClicked: viewState.back()
    onActiveFocusChanged: if (activeFocus) emailField.forceActiveFocus()

    AuthTextField {
        id: emailField
        objectName: "resetEmailField"
        label: L10n.t("Email", "邮箱")
        iconName: "mail_outline"
        inputKind: "email"
        enabled: page.idle
        text: page.viewState.email
        errorText: page.viewState.emailError
        moveOnEnter: page.stageTwo
        onTextEdited: page.viewState.setEmail(text)
        onSubmitted: if (!page.stageTwo) page.viewState.sendCode()
    }
    AppText {
        objectName: "resetCodeSentNotice"
        Layout.fillWidth: true
        Layout.topMargin: -8
        visible: page.stageTwo
        text: page.viewState.codeSentNotice
        wrapMode: Text.Wrap
        textStyle: Theme.typography.bodySmall
        color: Theme.colors.primary
    }
    AuthTextField {
        objectName: "resetCodeField"
        visible: page.stageTwo
        label: L10n.t("Verification Code", "验证码")
        iconName: "pin"
        inputKind: "number"
        enabled: page.idle
        text: page.viewState.code
        errorText: page.viewState.codeError
        onTextEdited: page.viewState.setCode(text)
        // The code that just went out is typed next.
        onVisibleChanged: if (visible) forceActiveFocus()
    }
    AuthTextField {
        objectName: "resetPasswordField"
        visible: page.stageTwo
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
        objectName: "resetConfirmField"
        visible: page.stageTwo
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
        text: page.stageTwo ? L10n.t("Reset Password", "重置密码") : L10n.t("Send Code", "发送验证码")
        busy: page.viewState.busy
        onClicked: page.stageTwo ? page.viewState.submit() : page.viewState.sendCode()
    }
    TextButton {
        objectName: "resetResend"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: -6
        visible: page.stageTwo
        enabled: page.idle
        text: L10n.t("Resend code", "重新发送验证码")
        onClicked: page.viewState.sendCode()
    }
}
