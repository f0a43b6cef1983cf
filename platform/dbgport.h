// The controller's debug port.
#pragma once
#include <cstdarg>

// Formatted print to the debug port.
int dbgprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vdbgprintf(const char* format, va_list args);

// Writes already formatted text to the debug port.
void DbgPortWrite(const char* text);

// Binds the sink that receives the port's text (null: the text is dropped).
typedef void (*DbgPortSink)(const char* text);
void DbgPortBind(DbgPortSink sink);
