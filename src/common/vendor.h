// Texts and addresses that belong to the maker rather than to the program.
// Each can be replaced at build time, e.g. -DVLM_SUPPORT_HOST=\"forms.example\".
#pragma once

// A test build posts support logs to this machine, where the tests serve
// the form.
#if !defined(VLM_SUPPORT_HOST) && defined(VLM_SUPPORT_HOST_IS_LOCAL)
#define VLM_SUPPORT_HOST "127.0.0.1"
#endif
#ifndef VLM_SUPPORT_HOST
#define VLM_SUPPORT_HOST "support.example.invalid" // web server of the support form
#endif
#ifndef VLM_SUPPORT_RECIPIENT
#define VLM_SUPPORT_RECIPIENT "Support Team" // ToName of the support form
#endif
#ifndef VLM_SUPPORT_PHONE
#define VLM_SUPPORT_PHONE "+1 555 0100"
#endif
#ifndef VLM_MAKER_FAX
#define VLM_MAKER_FAX "5550199"
#endif
#ifndef VLM_MAKER_CONTACT
#define VLM_MAKER_CONTACT "Support Desk"
#endif
#ifndef VLM_PRODUCT_URL
#define VLM_PRODUCT_URL "http://www.example.invalid/velmora/"
#endif
#ifndef VLM_TUTORIAL_URL
#define VLM_TUTORIAL_URL "http://www.example.invalid/velmora/tutorial/"
#endif

// Ends the "Unable to Execute" message.
#define VLM_SUPPORT_LINE "Support: " VLM_SUPPORT_PHONE ", " VLM_PRODUCT_URL

// Lines 2 to 6 of the session log banner.
#define VLM_BANNER_LINE2 "Setup program of the Velmora fax software, made by Quandermill."
#define VLM_BANNER_LINE3 "This log records what the setup program did, for support."
#define VLM_BANNER_LINE4 "Support telephone: " VLM_SUPPORT_PHONE
#define VLM_BANNER_LINE5 "Support and questions: " VLM_PRODUCT_URL
#define VLM_BANNER_LINE6 "Newer versions are published at " VLM_PRODUCT_URL
