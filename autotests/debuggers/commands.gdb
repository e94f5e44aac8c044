echo @@@ printed\n
print *delivered
print *alarm
print *opened
print *unnamed
print *argument
print $corvane_registry()
echo @@@ end\n
