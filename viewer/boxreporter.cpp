/*
 * Passes each report to myerror for the error box or to the global Log, with its number if it has
 * one, else its detail.
 */
#include "viewer/boxreporter.h"

#include "common/diagnostics.h"

void BoxReporter::ShowError(const ReportText& t)
{
    if (t.hasNumber)
        myerror(t.text, t.number);
    else if (t.detail)
        myerror(t.text, t.detail);
    else
        myerror(t.text);
}

void BoxReporter::ShowLog(const ReportText& t)
{
    if (t.hasNumber)
        ::Log(t.text, t.number);
    else if (t.detail)
        ::Log(t.text, t.detail);
    else
        ::Log(t.text);
}
