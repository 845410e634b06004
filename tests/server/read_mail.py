"""Reads a mail file as Python's classic mail parser does, and prints its subject and text as JSON."""

import email
import email.header
import json
import sys

with open(sys.argv[1], "rb") as file:
    message = email.message_from_binary_file(file)
subject = str(email.header.make_header(email.header.decode_header(message["Subject"])))
text = message.get_payload(decode=True).decode(message.get_content_charset() or "ascii", "replace")
print(json.dumps({"subject": subject, "text": text}))
