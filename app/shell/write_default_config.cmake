# Writes the default configuration to OUT unless a file is already there (a local
# configuration, such as the one scripts/run writes, is never replaced). The database
# passphrase is left out: the program's built-in default applies.
if(EXISTS "${OUT}")
  return()
endif()
file(WRITE "${OUT}" "{
  \"companyName\": \"app.tamrivel\",
  \"backendUrl\": \"\",
  \"backendPublishableKey\": \"\",
  \"syncEndpoint\": \"\",
  \"updateHost\": \"\",
  \"feedbackEndpoint\": \"\",
  \"productSite\": \"\"
}
")
