import QtQuick
import QtQuick.Layouts
import Tamrivel

// The feedback page: the description, the contact address and a small sum to solve,
// one form whose errors show only once the user submits. While a submission runs the
// fields are read-only, and the refresh and submit buttons disabled.
PageFrame {
    id: page
    objectName: "feedbackPage"
    required property FeedbackPageState viewState
    readonly property bool idle: !viewState.submitting

    title: L10n.t("Feedback", "意见与反馈")
    maxContentWidth: 520
    spacing: 16
    onBackClicked: viewState.back()
    onActiveFocusChanged: if (activeFocus) description.textArea.forceActiveFocus()

    AppText {
        objectName: "feedbackHeading"
        Layout.fillWidth: true
        text: L10n.t("Your feedback", "反馈内容")
        textStyle: Theme.typography.titleSmall
        weight: Font.DemiBold
    }
    AppTextArea {
        id: description
        objectName: "feedbackDescription"
        Layout.fillWidth: true
        Layout.topMargin: -4
        minimumLines: 5
        maximumLines: 7
        placeholderText: L10n.t("Describe an issue or share a suggestion", "请描述你遇到的问题或建议")
        readOnly: !page.idle
        errorText: page.viewState.descriptionError
        counterText: page.viewState.descriptionCounter
        // The state keeps at most the limit: a longer text (a paste) is cut back to it.
        onTextChanged: {
            if (text === page.viewState.description) return
            page.viewState.setDescription(text)
            if (text !== page.viewState.description) {
                const at = Math.min(cursorPosition, page.viewState.description.length)
                text = page.viewState.description
                cursorPosition = at
            }
        }
        Connections {
            target: page.viewState
            function onDescriptionChanged() {
                if (description.text !== page.viewState.description) description.text = page.viewState.description
            }
        }
    }
    AppTextField {
        id: email
        objectName: "feedbackEmail"
        Layout.fillWidth: true
        label: L10n.t("Contact email", "联系邮箱")
        placeholderText: L10n.t("So we can reply to your feedback", "用于回复你的反馈")
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        maximumLength: page.viewState.emailLimit
        readOnly: !page.idle
        text: page.viewState.email
        errorText: page.viewState.emailError
        counterText: page.viewState.emailCounter
        onTextEdited: page.viewState.setEmail(text)
    }
    AppText {
        objectName: "feedbackChallengeHeading"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: L10n.t("Solve this to submit", "请完成计算后提交")
        textStyle: Theme.typography.titleSmall
        weight: Font.DemiBold
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: -4
        spacing: 8
        AppText {
            objectName: "feedbackExpression"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 16
            text: page.viewState.expression
            textStyle: Theme.typography.titleMedium
            weight: Font.Bold
        }
        IconButton {
            objectName: "feedbackRefresh"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 8
            iconName: "refresh"
            toolTip: L10n.t("Get a new question", "换一道题")
            enabled: page.idle
            onClicked: page.viewState.refreshChallenge()
        }
        AppTextField {
            id: answer
            objectName: "feedbackAnswer"
            Layout.preferredWidth: 112
            Layout.alignment: Qt.AlignTop
            placeholderText: L10n.t("Answer", "答案")
            inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoAutoUppercase
            readOnly: !page.idle
            text: page.viewState.answer
            errorText: page.viewState.answerError
            onTextEdited: page.viewState.setAnswer(text)
            onAccepted: page.viewState.submit()
        }
    }
    AuthSubmitButton {
        objectName: "feedbackSubmit"
        Layout.topMargin: 4
        radius: 12
        text: L10n.t("Submit feedback", "提交反馈")
        busy: page.viewState.submitting
        onClicked: page.viewState.submit()
    }
}
