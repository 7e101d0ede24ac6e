#pragma once

// Turns an error answer of the authentication or REST service into a typed
// error, as the hosted services' own client libraries read them.

#include <QByteArray>

#include "platform/backend/errors.h"

namespace tamrivel::backend {

// The API version the client asks for; with it the authentication service
// answers errors as {"code": "<text>", "message": "..."}.
inline constexpr const char* kAuthApiVersion = "2024-01-01";

// `apiVersionHeader` is the X-Supabase-Api-Version header of the answer (empty
// when absent): only when it names 2024-01-01 or later is a text "code" taken as
// the error code, otherwise "error_code" is (legacy shape). 5xx answers carry no
// code.
AuthError decodeAuthError(int status, const QByteArray& apiVersionHeader, const QByteArray& body);

// {code, message, details, hint}. 5xx answers carry no code, so a failing server
// never looks like a refusal of the data.
RestError decodeRestError(int status, const QByteArray& body);

}  // namespace tamrivel::backend
