// Keeps the Windows-side library non-empty while its folders fill.
