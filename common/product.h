// Fixed texts that name the product.
#ifndef UDOVOR_COMMON_PRODUCT_H
#define UDOVOR_COMMON_PRODUCT_H

// Each is a char array, so sizeof gives its length plus the terminator.
const char kProductTitle[] = "DID Udovor - www.udovor.example";
const char kDownloaderTitle[] = "EPG Downloader - www.udovor.example";
const char kAboutCaption[] = "Anyway the wind blows... - ver 0.10d";
// The adjacent literals join into one text, with line breaks only where "\n" is written.
const char kAboutText[] =
    "Udovor EPG\n"
    "Programme guide for the box, captured from the broadcast.\n"
    "Made by the Udovor team - www.udovor.example\n"
    "Forum: forum.udovor.example";

#endif
