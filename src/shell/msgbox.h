// The one place where the installer shows message boxes.
#pragma once

#include <windows.h>

#include "../common/product.h"
#include "../common/strutil.h"

#define CAPTION_PRODUCT PRODUCT_NAME
#define CAPTION_INSTALL PRODUCT_NAME " Installation"

int ShowMessage(HWND hOwner, const char *pszText, const char *pszCaption, UINT uStyle);
// Formats the text first (at most 4095 characters).
int ShowMessageF(HWND hOwner, const char *pszCaption, UINT uStyle, const char *pszFormat, ...)
    VLM_PRINTF(4, 5);
