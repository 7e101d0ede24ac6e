#pragma once

// Names of the rows of the device's settings table ("timer_settings") and of the
// key-value preferences that the app keeps, with the values a missing entry means.

#include "models/focus_defaults.h"
#include "services/focus/sound_names.h"

namespace tamrivel::settings {

// Settings rows.
inline constexpr const char* kWorkMinutes = "work_minutes";
inline constexpr const char* kShortBreakMinutes = "short_break_minutes";
inline constexpr const char* kLongBreakMinutes = "long_break_minutes";
inline constexpr const char* kLongBreakAfter = "long_break_after";
inline constexpr const char* kAutoBreak = "auto_break";
inline constexpr const char* kThemeMode = "theme_mode";
inline constexpr const char* kLocale = "locale";
inline constexpr const char* kActiveGardenId = "active_garden_id";
inline constexpr const char* kOnboardingCompleted = "onboarding_completed";
inline constexpr const char* kDailyGoal = "daily_goal";
inline constexpr const char* kDailyReminderEnabled = "daily_reminder_enabled";
inline constexpr const char* kDailyReminderMinutes = "daily_reminder_minutes";

using tamrivel::kDefaultWorkMinutes;
inline constexpr int kDefaultShortBreakMinutes = 5;
inline constexpr int kDefaultLongBreakMinutes = 15;
inline constexpr int kDefaultLongBreakAfter = 4;
inline constexpr int kDefaultDailyGoal = 3;
inline constexpr int kMinDailyGoal = 1;
inline constexpr int kMaxDailyGoal = 12;
inline constexpr int kDefaultReminderMinutes = 540;  // 09:00
inline constexpr int kMaxReminderMinutes = 1439;

}  // namespace tamrivel::settings

namespace tamrivel::prefs {

// Key-value preference keys and their values when missing. Each is owned by the
// service named beside it; they are listed together so no two parts pick one name.
inline constexpr const char* kDeviceId = "device_id";       // UserStore: text, made once
inline constexpr const char* kLegacyUserId = "user_id";     // UserStore: text, read only
inline constexpr const char* kDataSyncEnabled = "data_sync_enabled";        // bool, false
inline constexpr const char* kSyncRequeueVersion = "sync_requeue_version";  // int, 0
inline constexpr const char* kFocusCount = "focusCount";    // int, 0; never lowered
inline constexpr const char* kAlertEnabled = "alertEnabled";            // bool, false
inline constexpr const char* kAlertSound = "alertSound";                // text, the first alert sound
inline constexpr const char* kWhiteNoiseEnabled = "whiteNoiseEnabled";  // bool, false
inline constexpr const char* kWhiteNoise = "whiteNoise";                // text, the first white noise
inline constexpr const char* kFirstHarvestPromptShown = "first_harvest_prompt_shown";  // bool, false
// AuthService: the account whose sign-in could not move this device's rows yet (text).
inline constexpr const char* kDeferredClaimAccount = "deferred_claim_account";

inline constexpr const char* kDefaultAlertSound = focus::kDefaultAlertSound;
inline constexpr const char* kDefaultWhiteNoise = focus::kDefaultWhiteNoise;

// The saved running session (ActiveFocusStore).
inline constexpr const char* kActiveFocusStartedAt = "active_focus_started_at";
inline constexpr const char* kActiveFocusWorkMinutes = "active_focus_work_minutes";
inline constexpr const char* kActiveFocusGardenId = "active_focus_garden_id";
inline constexpr const char* kActiveFocusFlowerId = "active_focus_flower_id";
inline constexpr const char* kActiveFocusPausedSeconds = "active_focus_paused_seconds";
inline constexpr const char* kActiveFocusPausedAt = "active_focus_paused_at";

}  // namespace tamrivel::prefs
