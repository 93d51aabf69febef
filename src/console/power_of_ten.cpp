// The powers of ten of the number text and the scanner. (Placeholder.)
