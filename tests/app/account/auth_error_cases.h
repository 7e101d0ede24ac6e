#pragma once

// The authentication error codes the account screens word in fixed texts, and what any
// other code or none shows (the error's own message, here "Server says no").

namespace tamrivel::test {

struct AuthErrorCase {
    const char* code;
    const char* english;
    const char* chinese;
};

inline constexpr const char* kOwnMessage = "Server says no";

inline constexpr AuthErrorCase kAuthErrorCases[] = {
    {"invalid_credentials", "Incorrect email or password", "邮箱或密码不正确"},
    {"email_not_confirmed", "Please confirm your email first", "请先到邮箱完成确认"},
    {"user_already_exists", "This email is already registered", "该邮箱已被注册"},
    {"email_exists", "This email is already registered", "该邮箱已被注册"},
    {"weak_password", "Password must be at least 6 characters", "密码至少需要 6 位"},
    {"email_address_invalid", "Please enter a valid email address", "请输入有效的邮箱地址"},
    {"over_email_send_rate_limit", "Too many attempts. Please try again later.", "尝试过于频繁，请稍后再试"},
    {"over_request_rate_limit", "Too many attempts. Please try again later.", "尝试过于频繁，请稍后再试"},
    {"otp_expired", "The code is incorrect or has expired", "验证码不正确或已过期"},
    {"same_password", "New password can't be the same as the current one", "新密码不能与当前密码相同"},
    {"signup_disabled", kOwnMessage, kOwnMessage},
    {"", kOwnMessage, kOwnMessage},
};

}  // namespace tamrivel::test
