"""Reads a mail file as Python's classic mail parser does, and prints its recipients, subject, date (as
written, and in Unix milliseconds as read) and text as JSON."""

import email
import email.header
import email.utils
import json
import sys

with open(sys.argv[1], "rb") as file:
    message = email.message_from_binary_file(file)
subject = str(email.header.make_header(email.header.decode_header(message["Subject"])))
text = message.get_payload(decode=True).decode(message.get_content_charset() or "ascii", "replace")
sent = email.utils.parsedate_to_datetime(message["Date"]) if message["Date"] else None
to = [address for _, address in email.utils.getaddresses(message.get_all("To", []))]
print(json.dumps({"to": to, "subject": subject, "date": message["Date"], "sent": sent and round(sent.timestamp() * 1000), "text": text}))

